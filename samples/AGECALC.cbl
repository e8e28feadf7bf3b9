000100 IDENTIFICATION DIVISION.                                         SMPL0004
000200 PROGRAM-ID. AGECALC.                                             SMPL0004
000300 DATE-WRITTEN. 06/30/89.                                          SMPL0004
000400* AGECALC: AGE OF A POLICY HOLDER FROM THE DATE OF BIRTH, AND THE SMPL0004
000500* POLICY EXPIRY CHECK. BIRTH YEARS ARE STORED WITH TWO DIGITS.    SMPL0004
000600 ENVIRONMENT DIVISION.                                            SMPL0004
000700 INPUT-OUTPUT SECTION.                                            SMPL0004
000800 FILE-CONTROL.                                                    SMPL0004
000900     SELECT POLICY-FILE ASSIGN TO POLICIES.                       SMPL0004
001000 DATA DIVISION.                                                   SMPL0004
001100 FILE SECTION.                                                    SMPL0004
001200 FD  POLICY-FILE.                                                 SMPL0004
001300 01  POLICY-REC.                                                  SMPL0004
001400     05  POL-NUMBER           PIC X(8).                           SMPL0004
001500     05  POL-HOLDER-DOB.                                          SMPL0004
001600         10  POL-DOB-YY       PIC 99.                             SMPL0004
001700         10  POL-DOB-MM       PIC 99.                             SMPL0004
001800         10  POL-DOB-DD       PIC 99.                             SMPL0004
001900     05  POL-EXPIRY-DATE      PIC 9(6).                           SMPL0004
002000     05  POL-UPDATED-ON       PIC 9(6).                           SMPL0004
002100 WORKING-STORAGE SECTION.                                         SMPL0004
002200 01  WS-CURRENT-DATE.                                             SMPL0004
002300     05  WS-CUR-YY            PIC 99.                             SMPL0004
002400     05  WS-CUR-MM            PIC 99.                             SMPL0004
002500     05  WS-CUR-DD            PIC 99.                             SMPL0004
002600 01  WS-AGE                   PIC 999.                            SMPL0004
002700 01  WS-DATEFIELD             PIC 9(6).                           SMPL0004
002800 01  WS-EOF                   PIC X VALUE 'N'.                    SMPL0004
002900 PROCEDURE DIVISION.                                              SMPL0004
003000 0000-MAIN.                                                       SMPL0004
003100     ACCEPT WS-CURRENT-DATE FROM DATE.                            SMPL0004
003200     OPEN INPUT POLICY-FILE.                                      SMPL0004
003300     READ POLICY-FILE AT END MOVE 'Y' TO WS-EOF.                  SMPL0004
003400     PERFORM UNTIL WS-EOF = 'Y'                                   SMPL0004
003500         PERFORM 1000-AGE                                         SMPL0004
003600         PERFORM 2000-EXPIRY                                      SMPL0004
003700         READ POLICY-FILE AT END MOVE 'Y' TO WS-EOF               SMPL0004
003800     END-PERFORM.                                                 SMPL0004
003900     CLOSE POLICY-FILE.                                           SMPL0004
004000     STOP RUN.                                                    SMPL0004
004100*> THE AGE IS WRONG FOR HOLDERS BORN BEFORE 1900: TWO-DIGIT YEARS.SMPL0004
004200 1000-AGE.                                                        SMPL0004
004300     COMPUTE WS-AGE = WS-CUR-YY - POL-DOB-YY.                     SMPL0004
004400     IF WS-CUR-YY < POL-DOB-YY                                    SMPL0004
004500         ADD 100 TO WS-AGE                                        SMPL0004
004600     END-IF.                                                      SMPL0004
004700     IF WS-CUR-MM < POL-DOB-MM                                    SMPL0004
004800         OR (WS-CUR-MM = POL-DOB-MM AND WS-CUR-DD < POL-DOB-DD)   SMPL0004
004900         SUBTRACT 1 FROM WS-AGE                                   SMPL0004
005000     END-IF.                                                      SMPL0004
005100 2000-EXPIRY.                                                     SMPL0004
005200     MOVE POL-EXPIRY-DATE TO WS-DATEFIELD.                        SMPL0004
005300     IF WS-DATEFIELD < WS-CURRENT-DATE                            SMPL0004
005400         DISPLAY "POLICY " POL-NUMBER " EXPIRED, AGE " WS-AGE     SMPL0004
005500     END-IF.                                                      SMPL0004
