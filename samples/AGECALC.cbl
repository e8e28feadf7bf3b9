000100 IDENTIFICATION DIVISION.                                         AGECALC
000200 PROGRAM-ID. AGECALC.                                             AGECALC
000300 DATE-WRITTEN. 06/30/89.                                          AGECALC
000400* AGECALC: AGE OF A POLICY HOLDER FROM THE DATE OF BIRTH, AND THE AGECALC
000500* POLICY EXPIRY CHECK. BIRTH YEARS ARE STORED WITH TWO DIGITS.    AGECALC
000600 ENVIRONMENT DIVISION.                                            AGECALC
000700 INPUT-OUTPUT SECTION.                                            AGECALC
000800 FILE-CONTROL.                                                    AGECALC
000900     SELECT POLICY-FILE ASSIGN TO POLICIES.                       AGECALC
001000 DATA DIVISION.                                                   AGECALC
001100 FILE SECTION.                                                    AGECALC
001200 FD  POLICY-FILE.                                                 AGECALC
001300 01  POLICY-REC.                                                  AGECALC
001400     05  POL-NUMBER           PIC X(8).                           AGECALC
001500     05  POL-HOLDER-DOB.                                          AGECALC
001600         10  POL-DOB-YY       PIC 99.                             AGECALC
001700         10  POL-DOB-MM       PIC 99.                             AGECALC
001800         10  POL-DOB-DD       PIC 99.                             AGECALC
001900     05  POL-EXPIRY-DATE      PIC 9(6).                           AGECALC
002000     05  POL-UPDATED-ON       PIC 9(6).                           AGECALC
002100 WORKING-STORAGE SECTION.                                         AGECALC
002200 01  WS-CURRENT-DATE.                                             AGECALC
002300     05  WS-CUR-YY            PIC 99.                             AGECALC
002400     05  WS-CUR-MM            PIC 99.                             AGECALC
002500     05  WS-CUR-DD            PIC 99.                             AGECALC
002600 01  WS-AGE                   PIC 999.                            AGECALC
002700 01  WS-DATEFIELD             PIC 9(6).                           AGECALC
002800 01  WS-EOF                   PIC X VALUE 'N'.                    AGECALC
002900 PROCEDURE DIVISION.                                              AGECALC
003000 0000-MAIN.                                                       AGECALC
003100     ACCEPT WS-CURRENT-DATE FROM DATE.                            AGECALC
003200     OPEN INPUT POLICY-FILE.                                      AGECALC
003300     READ POLICY-FILE AT END MOVE 'Y' TO WS-EOF.                  AGECALC
003400     PERFORM UNTIL WS-EOF = 'Y'                                   AGECALC
003500         PERFORM 1000-AGE                                         AGECALC
003600         PERFORM 2000-EXPIRY                                      AGECALC
003700         READ POLICY-FILE AT END MOVE 'Y' TO WS-EOF               AGECALC
003800     END-PERFORM.                                                 AGECALC
003900     CLOSE POLICY-FILE.                                           AGECALC
004000     STOP RUN.                                                    AGECALC
004100*> THE AGE IS WRONG FOR HOLDERS BORN BEFORE 1900: TWO-DIGIT YEARS.AGECALC
004200 1000-AGE.                                                        AGECALC
004300     COMPUTE WS-AGE = WS-CUR-YY - POL-DOB-YY.                     AGECALC
004400     IF WS-CUR-YY < POL-DOB-YY                                    AGECALC
004500         ADD 100 TO WS-AGE                                        AGECALC
004600     END-IF.                                                      AGECALC
004700     IF WS-CUR-MM < POL-DOB-MM                                    AGECALC
004800         OR (WS-CUR-MM = POL-DOB-MM AND WS-CUR-DD < POL-DOB-DD)   AGECALC
004900         SUBTRACT 1 FROM WS-AGE                                   AGECALC
005000     END-IF.                                                      AGECALC
005100 2000-EXPIRY.                                                     AGECALC
005200     MOVE POL-EXPIRY-DATE TO WS-DATEFIELD.                        AGECALC
005300     IF WS-DATEFIELD < WS-CURRENT-DATE                            AGECALC
005400         DISPLAY "POLICY " POL-NUMBER " EXPIRED, AGE " WS-AGE     AGECALC
005500     END-IF.                                                      AGECALC
