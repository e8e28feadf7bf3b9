000100 IDENTIFICATION DIVISION.                                         SMPL0005
000200 PROGRAM-ID. BILLCYC.                                             SMPL0005
000300***************************************************************** SMPL0005
000400* BILLCYC: DUE DATE OF A BILL: 30 DAYS AFTER THE STATEMENT DATE, *SMPL0005
000500* MOVED TO THE LAST DAY OF THE MONTH WHEN IT RUNS PAST IT.       *SMPL0005
000600***************************************************************** SMPL0005
000700 ENVIRONMENT DIVISION.                                            SMPL0005
000800 DATA DIVISION.                                                   SMPL0005
000900 WORKING-STORAGE SECTION.                                         SMPL0005
001000 01  WS-MONTH-END-TABLE.                                          SMPL0005
001100     05  FILLER PIC X(24) VALUE '312831303130313130313031'.       SMPL0005
001200 01  WS-MONTH-ENDS REDEFINES WS-MONTH-END-TABLE.                  SMPL0005
001300     05  WS-MONTH-END         PIC 99 OCCURS 12 TIMES.             SMPL0005
001400 01  WS-STMT-DATE.                                                SMPL0005
001500     05  WS-STMT-YY           PIC 99.                             SMPL0005
001600     05  WS-STMT-MM           PIC 99.                             SMPL0005
001700     05  WS-STMT-DD           PIC 99.                             SMPL0005
001800 01  WS-DUE-DATE.                                                 SMPL0005
001900     05  WS-DUE-YY            PIC 99.                             SMPL0005
002000     05  WS-DUE-MM            PIC 99.                             SMPL0005
002100     05  WS-DUE-DD            PIC 99.                             SMPL0005
002200 01  WS-DAYS-LEFT             PIC 999.                            SMPL0005
002300 01  WS-FISCAL-PERIOD         PIC 99.                             SMPL0005
002400 01  WS-QUARTER               PIC 9.                              SMPL0005
002500 LINKAGE SECTION.                                                 SMPL0005
002600 01  LK-STATEMENT-DATE        PIC 9(6).                           SMPL0005
002700 01  LK-DUE-DATE              PIC 9(6).                           SMPL0005
002800 PROCEDURE DIVISION USING LK-STATEMENT-DATE LK-DUE-DATE.          SMPL0005
002900 0000-MAIN.                                                       SMPL0005
003000     MOVE LK-STATEMENT-DATE TO WS-STMT-DATE.                      SMPL0005
003100     MOVE WS-STMT-DATE TO WS-DUE-DATE.                            SMPL0005
003200     ADD 30 TO WS-DUE-DD.                                         SMPL0005
003300     PERFORM UNTIL WS-DUE-DD NOT > WS-MONTH-END (WS-DUE-MM)       SMPL0005
003400         SUBTRACT WS-MONTH-END (WS-DUE-MM) FROM WS-DUE-DD         SMPL0005
003500         ADD 1 TO WS-DUE-MM                                       SMPL0005
003600         IF WS-DUE-MM > 12                                        SMPL0005
003700             MOVE 1 TO WS-DUE-MM                                  SMPL0005
003800*            YEAR 99 ROLLS OVER TO 00: THE NEXT CENTURY.          SMPL0005
003900             ADD 1 TO WS-DUE-YY                                   SMPL0005
004000         END-IF                                                   SMPL0005
004100     END-PERFORM.                                                 SMPL0005
004200*> FISCAL YEAR STARTS IN APRIL.                                   SMPL0005
004300     COMPUTE WS-FISCAL-PERIOD =                                   SMPL0005
004400         FUNCTION MOD (WS-DUE-MM + 8, 12) + 1.                    SMPL0005
004500     COMPUTE WS-QUARTER = (WS-FISCAL-PERIOD - 1) / 3 + 1.         SMPL0005
004600     MOVE WS-DUE-DATE TO LK-DUE-DATE.                             SMPL0005
004700     GOBACK.                                                      SMPL0005
