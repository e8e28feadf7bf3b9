000100 IDENTIFICATION DIVISION.                                         JULDATE
000200 PROGRAM-ID. JULDATE.                                             JULDATE
000300 DATE-WRITTEN. 11/02/91.                                          JULDATE
000400***************************************************************** JULDATE
000500* JULDATE: TURNS A JULIAN DATE (YYDDD) INTO A GREGORIAN DATE     *JULDATE
000600* (YYMMDD) WITH THE TABLE OF CUMULATIVE DAYS PER MONTH.          *JULDATE
000700***************************************************************** JULDATE
000800 ENVIRONMENT DIVISION.                                            JULDATE
000900 DATA DIVISION.                                                   JULDATE
001000 WORKING-STORAGE SECTION.                                         JULDATE
001100 01  WS-JULIAN-DATE.                                              JULDATE
001200     05  WS-JUL-YY            PIC 99.                             JULDATE
001300     05  WS-JUL-DDD           PIC 999.                            JULDATE
001400 01  WS-GREG-DATE.                                                JULDATE
001500     05  WS-GREG-YY           PIC 99.                             JULDATE
001600     05  WS-GREG-MM           PIC 99.                             JULDATE
001700     05  WS-GREG-DD           PIC 99.                             JULDATE
001800 01  WS-CUM-DAYS-TABLE.                                           JULDATE
001900     05  FILLER PIC X(36) VALUE                                   JULDATE
002000         '000031059090120151181212243273304334'.                  JULDATE
002100 01  WS-CUM-DAYS REDEFINES WS-CUM-DAYS-TABLE.                     JULDATE
002200     05  WS-CUM-DAY           PIC 999 OCCURS 12 TIMES.            JULDATE
002300 01  WS-LEAP-ADJ              PIC 9 VALUE 0.                      JULDATE
002400 01  WS-REM                   PIC 99.                             JULDATE
002500 01  WS-QUOT                  PIC 99.                             JULDATE
002600 01  WS-SUB                   PIC 99.                             JULDATE
002700 PROCEDURE DIVISION.                                              JULDATE
002800 0000-MAIN.                                                       JULDATE
002900     ACCEPT WS-JULIAN-DATE FROM DAY.                              JULDATE
003000     PERFORM 1000-CHECK-LEAP.                                     JULDATE
003100     PERFORM 2000-JULIAN-TO-GREG.                                 JULDATE
003200     DISPLAY 'JULIAN ' WS-JULIAN-DATE ' GREGORIAN ' WS-GREG-DATE. JULDATE
003300     STOP RUN.                                                    JULDATE
003400*> A CENTURY YEAR SUCH AS 00 IS TAKEN AS 2000, A LEAP YEAR.       JULDATE
003500 1000-CHECK-LEAP.                                                 JULDATE
003600     DIVIDE WS-JUL-YY BY 4 GIVING WS-QUOT REMAINDER WS-REM.       JULDATE
003700     IF WS-REM = 0                                                JULDATE
003800         MOVE 1 TO WS-LEAP-ADJ                                    JULDATE
003900     ELSE                                                         JULDATE
004000         MOVE 0 TO WS-LEAP-ADJ                                    JULDATE
004100     END-IF.                                                      JULDATE
004200 2000-JULIAN-TO-GREG.                                             JULDATE
004300     MOVE WS-JUL-YY TO WS-GREG-YY.                                JULDATE
004400     MOVE 12 TO WS-SUB.                                           JULDATE
004500     PERFORM UNTIL WS-SUB = 1                                     JULDATE
004600         OR WS-JUL-DDD > WS-CUM-DAY (WS-SUB) + WS-LEAP-ADJ        JULDATE
004700         SUBTRACT 1 FROM WS-SUB                                   JULDATE
004800     END-PERFORM.                                                 JULDATE
004900     MOVE WS-SUB TO WS-GREG-MM.                                   JULDATE
005000     IF WS-SUB > 2                                                JULDATE
005100         COMPUTE WS-GREG-DD = WS-JUL-DDD - WS-CUM-DAY (WS-SUB)    JULDATE
005200                            - WS-LEAP-ADJ                         JULDATE
005300     ELSE                                                         JULDATE
005400         COMPUTE WS-GREG-DD = WS-JUL-DDD - WS-CUM-DAY (WS-SUB)    JULDATE
005500     END-IF.                                                      JULDATE
