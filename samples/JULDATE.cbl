000100 IDENTIFICATION DIVISION.                                         SMPL0002
000200 PROGRAM-ID. JULDATE.                                             SMPL0002
000300 DATE-WRITTEN. 11/02/91.                                          SMPL0002
000400***************************************************************** SMPL0002
000500* JULDATE: TURNS A JULIAN DATE (YYDDD) INTO A GREGORIAN DATE     *SMPL0002
000600* (YYMMDD) WITH THE TABLE OF CUMULATIVE DAYS PER MONTH.          *SMPL0002
000700***************************************************************** SMPL0002
000800 ENVIRONMENT DIVISION.                                            SMPL0002
000900 DATA DIVISION.                                                   SMPL0002
001000 WORKING-STORAGE SECTION.                                         SMPL0002
001100 01  WS-JULIAN-DATE.                                              SMPL0002
001200     05  WS-JUL-YY            PIC 99.                             SMPL0002
001300     05  WS-JUL-DDD           PIC 999.                            SMPL0002
001400 01  WS-GREG-DATE.                                                SMPL0002
001500     05  WS-GREG-YY           PIC 99.                             SMPL0002
001600     05  WS-GREG-MM           PIC 99.                             SMPL0002
001700     05  WS-GREG-DD           PIC 99.                             SMPL0002
001800 01  WS-CUM-DAYS-TABLE.                                           SMPL0002
001900     05  FILLER PIC X(36) VALUE                                   SMPL0002
002000         '000031059090120151181212243273304334'.                  SMPL0002
002100 01  WS-CUM-DAYS REDEFINES WS-CUM-DAYS-TABLE.                     SMPL0002
002200     05  WS-CUM-DAY           PIC 999 OCCURS 12 TIMES.            SMPL0002
002300 01  WS-LEAP-ADJ              PIC 9 VALUE 0.                      SMPL0002
002400 01  WS-REM                   PIC 99.                             SMPL0002
002500 01  WS-QUOT                  PIC 99.                             SMPL0002
002600 01  WS-SUB                   PIC 99.                             SMPL0002
002700 PROCEDURE DIVISION.                                              SMPL0002
002800 0000-MAIN.                                                       SMPL0002
002900     ACCEPT WS-JULIAN-DATE FROM DAY.                              SMPL0002
003000     PERFORM 1000-CHECK-LEAP.                                     SMPL0002
003100     PERFORM 2000-JULIAN-TO-GREG.                                 SMPL0002
003200     DISPLAY 'JULIAN ' WS-JULIAN-DATE ' GREGORIAN ' WS-GREG-DATE. SMPL0002
003300     STOP RUN.                                                    SMPL0002
003400*> A CENTURY YEAR SUCH AS 00 IS TAKEN AS 2000, A LEAP YEAR.       SMPL0002
003500 1000-CHECK-LEAP.                                                 SMPL0002
003600     DIVIDE WS-JUL-YY BY 4 GIVING WS-QUOT REMAINDER WS-REM.       SMPL0002
003700     IF WS-REM = 0                                                SMPL0002
003800         MOVE 1 TO WS-LEAP-ADJ                                    SMPL0002
003900     ELSE                                                         SMPL0002
004000         MOVE 0 TO WS-LEAP-ADJ                                    SMPL0002
004100     END-IF.                                                      SMPL0002
004200 2000-JULIAN-TO-GREG.                                             SMPL0002
004300     MOVE WS-JUL-YY TO WS-GREG-YY.                                SMPL0002
004400     MOVE 12 TO WS-SUB.                                           SMPL0002
004500     PERFORM UNTIL WS-SUB = 1                                     SMPL0002
004600         OR WS-JUL-DDD > WS-CUM-DAY (WS-SUB) + WS-LEAP-ADJ        SMPL0002
004700         SUBTRACT 1 FROM WS-SUB                                   SMPL0002
004800     END-PERFORM.                                                 SMPL0002
004900     MOVE WS-SUB TO WS-GREG-MM.                                   SMPL0002
005000     IF WS-SUB > 2                                                SMPL0002
005100         COMPUTE WS-GREG-DD = WS-JUL-DDD - WS-CUM-DAY (WS-SUB)    SMPL0002
005200                            - WS-LEAP-ADJ                         SMPL0002
005300     ELSE                                                         SMPL0002
005400         COMPUTE WS-GREG-DD = WS-JUL-DDD - WS-CUM-DAY (WS-SUB)    SMPL0002
005500     END-IF.                                                      SMPL0002
