000100 IDENTIFICATION DIVISION.                                         DATECONV
000200 PROGRAM-ID. DATECONV.                                            DATECONV
000300 AUTHOR. DATEHUNT SAMPLES.                                        DATECONV
000400 DATE-WRITTEN. 03/14/87.                                          DATECONV
000500 DATE-COMPILED.                                                   DATECONV
000600***************************************************************** DATECONV
000700* DATECONV: WIDENS A TWO-DIGIT YEAR DATE (YYMMDD) TO CCYYMMDD    *DATECONV
000800* WITH A SLIDING CENTURY WINDOW. YEARS BELOW THE PIVOT ARE 20XX. *DATECONV
000900***************************************************************** DATECONV
001000 ENVIRONMENT DIVISION.                                            DATECONV
001100 CONFIGURATION SECTION.                                           DATECONV
001200 SOURCE-COMPUTER. IBM-370.                                        DATECONV
001300 OBJECT-COMPUTER. IBM-370.                                        DATECONV
001400 INPUT-OUTPUT SECTION.                                            DATECONV
001500 FILE-CONTROL.                                                    DATECONV
001600     SELECT TRANS-FILE ASSIGN TO TRANSIN                          DATECONV
001700         ORGANIZATION IS SEQUENTIAL.                              DATECONV
001800 DATA DIVISION.                                                   DATECONV
001900 FILE SECTION.                                                    DATECONV
002000 FD  TRANS-FILE.                                                  DATECONV
002100 01  TRANS-REC.                                                   DATECONV
002200     05  TR-ACCOUNT           PIC X(10).                          DATECONV
002300     05  TR-TRANS-DATE        PIC 9(6).                           DATECONV
002400     05  TR-AMOUNT            PIC S9(7)V99.                       DATECONV
002500 WORKING-STORAGE SECTION.                                         DATECONV
002600 01  WS-PIVOT-YEAR            PIC 99 VALUE 50.                    DATECONV
002700 01  WS-TODAY.                                                    DATECONV
002800     05  WS-TODAY-YY          PIC 99.                             DATECONV
002900     05  WS-TODAY-MM          PIC 99.                             DATECONV
003000     05  WS-TODAY-DD          PIC 99.                             DATECONV
003100 01  WS-IN-DATE.                                                  DATECONV
003200     05  WS-IN-YY             PIC 99.                             DATECONV
003300     05  WS-IN-MM             PIC 99.                             DATECONV
003400     05  WS-IN-DD             PIC 99.                             DATECONV
003500 01  WS-OUT-DATE.                                                 DATECONV
003600     05  WS-OUT-CC            PIC 99.                             DATECONV
003700     05  WS-OUT-YY            PIC 99.                             DATECONV
003800     05  WS-OUT-MM            PIC 99.                             DATECONV
003900     05  WS-OUT-DD            PIC 99.                             DATECONV
004000 01  WS-EOF-SW                PIC X VALUE 'N'.                    DATECONV
004100     88  END-OF-TRANS         VALUE 'Y'.                          DATECONV
004200 PROCEDURE DIVISION.                                              DATECONV
004300 0000-MAIN.                                                       DATECONV
004400     ACCEPT WS-TODAY FROM DATE.                                   DATECONV
004500     OPEN INPUT TRANS-FILE.                                       DATECONV
004600     PERFORM 1000-READ-TRANS.                                     DATECONV
004700     PERFORM 2000-WIDEN-DATE UNTIL END-OF-TRANS.                  DATECONV
004800     CLOSE TRANS-FILE.                                            DATECONV
004900     STOP RUN.                                                    DATECONV
005000 1000-READ-TRANS.                                                 DATECONV
005100     READ TRANS-FILE                                              DATECONV
005200         AT END MOVE 'Y' TO WS-EOF-SW.                            DATECONV
005300*> OLD CODE ASSUMED 19 FOR EVERY CENTURY - REMOVED IN 1998.       DATECONV
005400 2000-WIDEN-DATE.                                                 DATECONV
005500     MOVE TR-TRANS-DATE TO WS-IN-DATE.                            DATECONV
005600     IF WS-IN-YY < WS-PIVOT-YEAR                                  DATECONV
005700         MOVE 20 TO WS-OUT-CC                                     DATECONV
005800     ELSE                                                         DATECONV
005900         MOVE 19 TO WS-OUT-CC                                     DATECONV
006000     END-IF.                                                      DATECONV
006100     MOVE WS-IN-YY TO WS-OUT-YY.                                  DATECONV
006200     MOVE WS-IN-MM TO WS-OUT-MM.                                  DATECONV
006300     MOVE WS-IN-DD TO WS-OUT-DD.                                  DATECONV
006400*    THE WIDENED DATE MUST NOT LIE AFTER TODAY'S DATE.            DATECONV
006500     IF WS-OUT-YY = WS-TODAY-YY AND WS-OUT-MM > WS-TODAY-MM       DATECONV
006600         DISPLAY "DATECONV: FUTURE DATE " WS-OUT-DATE             DATECONV
006700     END-IF.                                                      DATECONV
006800     DISPLAY 'CCYYMMDD ' WS-OUT-DATE.                             DATECONV
006900     PERFORM 1000-READ-TRANS.                                     DATECONV
