000100 IDENTIFICATION DIVISION.                                         BILLCYC
000200 PROGRAM-ID. BILLCYC.                                             BILLCYC
000300***************************************************************** BILLCYC
000400* BILLCYC: DUE DATE OF A BILL: 30 DAYS AFTER THE STATEMENT DATE, *BILLCYC
000500* MOVED TO THE LAST DAY OF THE MONTH WHEN IT RUNS PAST IT.       *BILLCYC
000600***************************************************************** BILLCYC
000700 ENVIRONMENT DIVISION.                                            BILLCYC
000800 DATA DIVISION.                                                   BILLCYC
000900 WORKING-STORAGE SECTION.                                         BILLCYC
001000 01  WS-MONTH-END-TABLE.                                          BILLCYC
001100     05  FILLER PIC X(24) VALUE '312831303130313130313031'.       BILLCYC
001200 01  WS-MONTH-ENDS REDEFINES WS-MONTH-END-TABLE.                  BILLCYC
001300     05  WS-MONTH-END         PIC 99 OCCURS 12 TIMES.             BILLCYC
001400 01  WS-STMT-DATE.                                                BILLCYC
001500     05  WS-STMT-YY           PIC 99.                             BILLCYC
001600     05  WS-STMT-MM           PIC 99.                             BILLCYC
001700     05  WS-STMT-DD           PIC 99.                             BILLCYC
001800 01  WS-DUE-DATE.                                                 BILLCYC
001900     05  WS-DUE-YY            PIC 99.                             BILLCYC
002000     05  WS-DUE-MM            PIC 99.                             BILLCYC
002100     05  WS-DUE-DD            PIC 99.                             BILLCYC
002200 01  WS-DAYS-LEFT             PIC 999.                            BILLCYC
002300 01  WS-FISCAL-PERIOD         PIC 99.                             BILLCYC
002400 01  WS-QUARTER               PIC 9.                              BILLCYC
002500 LINKAGE SECTION.                                                 BILLCYC
002600 01  LK-STATEMENT-DATE        PIC 9(6).                           BILLCYC
002700 01  LK-DUE-DATE              PIC 9(6).                           BILLCYC
002800 PROCEDURE DIVISION USING LK-STATEMENT-DATE LK-DUE-DATE.          BILLCYC
002900 0000-MAIN.                                                       BILLCYC
003000     MOVE LK-STATEMENT-DATE TO WS-STMT-DATE.                      BILLCYC
003100     MOVE WS-STMT-DATE TO WS-DUE-DATE.                            BILLCYC
003200     ADD 30 TO WS-DUE-DD.                                         BILLCYC
003300     PERFORM UNTIL WS-DUE-DD NOT > WS-MONTH-END (WS-DUE-MM)       BILLCYC
003400         SUBTRACT WS-MONTH-END (WS-DUE-MM) FROM WS-DUE-DD         BILLCYC
003500         ADD 1 TO WS-DUE-MM                                       BILLCYC
003600         IF WS-DUE-MM > 12                                        BILLCYC
003700             MOVE 1 TO WS-DUE-MM                                  BILLCYC
003800*            YEAR 99 ROLLS OVER TO 00: THE NEXT CENTURY.          BILLCYC
003900             ADD 1 TO WS-DUE-YY                                   BILLCYC
004000         END-IF                                                   BILLCYC
004100     END-PERFORM.                                                 BILLCYC
004200*> FISCAL YEAR STARTS IN APRIL.                                   BILLCYC
004300     COMPUTE WS-FISCAL-PERIOD =                                   BILLCYC
004400         FUNCTION MOD (WS-DUE-MM + 8, 12) + 1.                    BILLCYC
004500     COMPUTE WS-QUARTER = (WS-FISCAL-PERIOD - 1) / 3 + 1.         BILLCYC
004600     MOVE WS-DUE-DATE TO LK-DUE-DATE.                             BILLCYC
004700     GOBACK.                                                      BILLCYC
