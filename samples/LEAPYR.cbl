000100 IDENTIFICATION DIVISION.                                         SMPL0003
000200 PROGRAM-ID. LEAPYR.                                              SMPL0003
000300*    LEAP YEAR RULE: DIVISIBLE BY 4, NOT BY 100 UNLESS BY 400.    SMPL0003
000400*    THE OLD VERSION TESTED ONLY BY 4: WRONG FOR 1900 AND 2100.   SMPL0003
000500 ENVIRONMENT DIVISION.                                            SMPL0003
000600 DATA DIVISION.                                                   SMPL0003
000700 WORKING-STORAGE SECTION.                                         SMPL0003
000800 01  WS-CCYY                  PIC 9(4).                           SMPL0003
000900 01  WS-REM-4                 PIC 9(4).                           SMPL0003
001000 01  WS-REM-100               PIC 9(4).                           SMPL0003
001100 01  WS-REM-400               PIC 9(4).                           SMPL0003
001200 01  WS-QUOTIENT              PIC 9(4).                           SMPL0003
001300 01  WS-LEAP-FLAG             PIC X.                              SMPL0003
001400     88  IS-LEAP-YEAR         VALUE 'Y'.                          SMPL0003
001500     88  NOT-LEAP-YEAR        VALUE 'N'.                          SMPL0003
001600 01  WS-DAYS-IN-FEB           PIC 99.                             SMPL0003
001700 01  WS-DAYS-IN-YEAR          PIC 999.                            SMPL0003
001800 LINKAGE SECTION.                                                 SMPL0003
001900 01  LK-YEAR                  PIC 9(4).                           SMPL0003
002000 01  LK-DAYS-IN-YEAR          PIC 999.                            SMPL0003
002100 PROCEDURE DIVISION USING LK-YEAR LK-DAYS-IN-YEAR.                SMPL0003
002200 0000-MAIN.                                                       SMPL0003
002300     MOVE LK-YEAR TO WS-CCYY.                                     SMPL0003
002400     DIVIDE WS-CCYY BY 4 GIVING WS-QUOTIENT                       SMPL0003
002500         REMAINDER WS-REM-4.                                      SMPL0003
002600     DIVIDE WS-CCYY BY 100 GIVING WS-QUOTIENT                     SMPL0003
002700         REMAINDER WS-REM-100.                                    SMPL0003
002800     DIVIDE WS-CCYY BY 400 GIVING WS-QUOTIENT                     SMPL0003
002900         REMAINDER WS-REM-400.                                    SMPL0003
003000     EVALUATE TRUE                                                SMPL0003
003100         WHEN WS-REM-400 = 0                                      SMPL0003
003200             SET IS-LEAP-YEAR TO TRUE                             SMPL0003
003300         WHEN WS-REM-100 = 0                                      SMPL0003
003400             SET NOT-LEAP-YEAR TO TRUE                            SMPL0003
003500         WHEN WS-REM-4 = 0                                        SMPL0003
003600             SET IS-LEAP-YEAR TO TRUE                             SMPL0003
003700         WHEN OTHER                                               SMPL0003
003800             SET NOT-LEAP-YEAR TO TRUE                            SMPL0003
003900     END-EVALUATE.                                                SMPL0003
004000     IF IS-LEAP-YEAR                                              SMPL0003
004100         MOVE 29 TO WS-DAYS-IN-FEB                                SMPL0003
004200         MOVE 366 TO WS-DAYS-IN-YEAR                              SMPL0003
004300     ELSE                                                         SMPL0003
004400         MOVE 28 TO WS-DAYS-IN-FEB                                SMPL0003
004500         MOVE 365 TO WS-DAYS-IN-YEAR                              SMPL0003
004600     END-IF.                                                      SMPL0003
004700     MOVE WS-DAYS-IN-YEAR TO LK-DAYS-IN-YEAR.                     SMPL0003
004800     GOBACK.                                                      SMPL0003
