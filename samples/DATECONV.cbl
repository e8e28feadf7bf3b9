000100 IDENTIFICATION DIVISION.                                         SMPL0001
000200 PROGRAM-ID. DATECONV.                                            SMPL0001
000300 AUTHOR. DATEHUNT SAMPLES.                                        SMPL0001
000400 DATE-WRITTEN. 03/14/87.                                          SMPL0001
000500 DATE-COMPILED.                                                   SMPL0001
000600***************************************************************** SMPL0001
000700* DATECONV: WIDENS A TWO-DIGIT YEAR DATE (YYMMDD) TO CCYYMMDD    *SMPL0001
000800* WITH A SLIDING CENTURY WINDOW. YEARS BELOW THE PIVOT ARE 20XX. *SMPL0001
000900***************************************************************** SMPL0001
001000 ENVIRONMENT DIVISION.                                            SMPL0001
001100 CONFIGURATION SECTION.                                           SMPL0001
001200 SOURCE-COMPUTER. IBM-370.                                        SMPL0001
001300 OBJECT-COMPUTER. IBM-370.                                        SMPL0001
001400 INPUT-OUTPUT SECTION.                                            SMPL0001
001500 FILE-CONTROL.                                                    SMPL0001
001600     SELECT TRANS-FILE ASSIGN TO TRANSIN                          SMPL0001
001700         ORGANIZATION IS SEQUENTIAL.                              SMPL0001
001800 DATA DIVISION.                                                   SMPL0001
001900 FILE SECTION.                                                    SMPL0001
002000 FD  TRANS-FILE.                                                  SMPL0001
002100 01  TRANS-REC.                                                   SMPL0001
002200     05  TR-ACCOUNT           PIC X(10).                          SMPL0001
002300     05  TR-TRANS-DATE        PIC 9(6).                           SMPL0001
002400     05  TR-AMOUNT            PIC S9(7)V99.                       SMPL0001
002500 WORKING-STORAGE SECTION.                                         SMPL0001
002600 01  WS-PIVOT-YEAR            PIC 99 VALUE 50.                    SMPL0001
002700 01  WS-TODAY.                                                    SMPL0001
002800     05  WS-TODAY-YY          PIC 99.                             SMPL0001
002900     05  WS-TODAY-MM          PIC 99.                             SMPL0001
003000     05  WS-TODAY-DD          PIC 99.                             SMPL0001
003100 01  WS-IN-DATE.                                                  SMPL0001
003200     05  WS-IN-YY             PIC 99.                             SMPL0001
003300     05  WS-IN-MM             PIC 99.                             SMPL0001
003400     05  WS-IN-DD             PIC 99.                             SMPL0001
003500 01  WS-OUT-DATE.                                                 SMPL0001
003600     05  WS-OUT-CC            PIC 99.                             SMPL0001
003700     05  WS-OUT-YY            PIC 99.                             SMPL0001
003800     05  WS-OUT-MM            PIC 99.                             SMPL0001
003900     05  WS-OUT-DD            PIC 99.                             SMPL0001
004000 01  WS-EOF-SW                PIC X VALUE 'N'.                    SMPL0001
004100     88  END-OF-TRANS         VALUE 'Y'.                          SMPL0001
004200 PROCEDURE DIVISION.                                              SMPL0001
004300 0000-MAIN.                                                       SMPL0001
004400     ACCEPT WS-TODAY FROM DATE.                                   SMPL0001
004500     OPEN INPUT TRANS-FILE.                                       SMPL0001
004600     PERFORM 1000-READ-TRANS.                                     SMPL0001
004700     PERFORM 2000-WIDEN-DATE UNTIL END-OF-TRANS.                  SMPL0001
004800     CLOSE TRANS-FILE.                                            SMPL0001
004900     STOP RUN.                                                    SMPL0001
005000 1000-READ-TRANS.                                                 SMPL0001
005100     READ TRANS-FILE                                              SMPL0001
005200         AT END MOVE 'Y' TO WS-EOF-SW.                            SMPL0001
005300*> OLD CODE ASSUMED 19 FOR EVERY CENTURY - REMOVED IN 1998.       SMPL0001
005400 2000-WIDEN-DATE.                                                 SMPL0001
005500     MOVE TR-TRANS-DATE TO WS-IN-DATE.                            SMPL0001
005600     IF WS-IN-YY < WS-PIVOT-YEAR                                  SMPL0001
005700         MOVE 20 TO WS-OUT-CC                                     SMPL0001
005800     ELSE                                                         SMPL0001
005900         MOVE 19 TO WS-OUT-CC                                     SMPL0001
006000     END-IF.                                                      SMPL0001
006100     MOVE WS-IN-YY TO WS-OUT-YY.                                  SMPL0001
006200     MOVE WS-IN-MM TO WS-OUT-MM.                                  SMPL0001
006300     MOVE WS-IN-DD TO WS-OUT-DD.                                  SMPL0001
006400*    THE WIDENED DATE MUST NOT LIE AFTER TODAY'S DATE.            SMPL0001
006500     IF WS-OUT-YY = WS-TODAY-YY AND WS-OUT-MM > WS-TODAY-MM       SMPL0001
006600         DISPLAY "DATECONV: FUTURE DATE " WS-OUT-DATE             SMPL0001
006700     END-IF.                                                      SMPL0001
006800     DISPLAY 'CCYYMMDD ' WS-OUT-DATE.                             SMPL0001
006900     PERFORM 1000-READ-TRANS.                                     SMPL0001
