000100 IDENTIFICATION DIVISION.                                         LEAPYR
000200 PROGRAM-ID. LEAPYR.                                              LEAPYR
000300*    LEAP YEAR RULE: DIVISIBLE BY 4, NOT BY 100 UNLESS BY 400.    LEAPYR
000400*    THE OLD VERSION TESTED ONLY BY 4: WRONG FOR 1900 AND 2100.   LEAPYR
000500 ENVIRONMENT DIVISION.                                            LEAPYR
000600 DATA DIVISION.                                                   LEAPYR
000700 WORKING-STORAGE SECTION.                                         LEAPYR
000800 01  WS-CCYY                  PIC 9(4).                           LEAPYR
000900 01  WS-REM-4                 PIC 9(4).                           LEAPYR
001000 01  WS-REM-100               PIC 9(4).                           LEAPYR
001100 01  WS-REM-400               PIC 9(4).                           LEAPYR
001200 01  WS-QUOTIENT              PIC 9(4).                           LEAPYR
001300 01  WS-LEAP-FLAG             PIC X.                              LEAPYR
001400     88  IS-LEAP-YEAR         VALUE 'Y'.                          LEAPYR
001500     88  NOT-LEAP-YEAR        VALUE 'N'.                          LEAPYR
001600 01  WS-DAYS-IN-FEB           PIC 99.                             LEAPYR
001700 01  WS-DAYS-IN-YEAR          PIC 999.                            LEAPYR
001800 LINKAGE SECTION.                                                 LEAPYR
001900 01  LK-YEAR                  PIC 9(4).                           LEAPYR
002000 01  LK-DAYS-IN-YEAR          PIC 999.                            LEAPYR
002100 PROCEDURE DIVISION USING LK-YEAR LK-DAYS-IN-YEAR.                LEAPYR
002200 0000-MAIN.                                                       LEAPYR
002300     MOVE LK-YEAR TO WS-CCYY.                                     LEAPYR
002400     DIVIDE WS-CCYY BY 4 GIVING WS-QUOTIENT                       LEAPYR
002500         REMAINDER WS-REM-4.                                      LEAPYR
002600     DIVIDE WS-CCYY BY 100 GIVING WS-QUOTIENT                     LEAPYR
002700         REMAINDER WS-REM-100.                                    LEAPYR
002800     DIVIDE WS-CCYY BY 400 GIVING WS-QUOTIENT                     LEAPYR
002900         REMAINDER WS-REM-400.                                    LEAPYR
003000     EVALUATE TRUE                                                LEAPYR
003100         WHEN WS-REM-400 = 0                                      LEAPYR
003200             SET IS-LEAP-YEAR TO TRUE                             LEAPYR
003300         WHEN WS-REM-100 = 0                                      LEAPYR
003400             SET NOT-LEAP-YEAR TO TRUE                            LEAPYR
003500         WHEN WS-REM-4 = 0                                        LEAPYR
003600             SET IS-LEAP-YEAR TO TRUE                             LEAPYR
003700         WHEN OTHER                                               LEAPYR
003800             SET NOT-LEAP-YEAR TO TRUE                            LEAPYR
003900     END-EVALUATE.                                                LEAPYR
004000     IF IS-LEAP-YEAR                                              LEAPYR
004100         MOVE 29 TO WS-DAYS-IN-FEB                                LEAPYR
004200         MOVE 366 TO WS-DAYS-IN-YEAR                              LEAPYR
004300     ELSE                                                         LEAPYR
004400         MOVE 28 TO WS-DAYS-IN-FEB                                LEAPYR
004500         MOVE 365 TO WS-DAYS-IN-YEAR                              LEAPYR
004600     END-IF.                                                      LEAPYR
004700     MOVE WS-DAYS-IN-YEAR TO LK-DAYS-IN-YEAR.                     LEAPYR
004800     GOBACK.                                                      LEAPYR
