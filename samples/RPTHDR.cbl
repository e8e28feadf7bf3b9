000100 IDENTIFICATION DIVISION.                                         RPTHDR
000200 PROGRAM-ID. RPTHDR.                                              RPTHDR
000300 DATE-WRITTEN. 01/05/93.                                          RPTHDR
000400* RPTHDR: PAGE HEADING OF THE MONTHLY REPORTS: RUN DATE, RUN TIME,RPTHDR
000500* DAY OF THE WEEK AND THE PAGE NUMBER.                            RPTHDR
000600 ENVIRONMENT DIVISION.                                            RPTHDR
000700 DATA DIVISION.                                                   RPTHDR
000800 WORKING-STORAGE SECTION.                                         RPTHDR
000900 01  WS-RUN-DATE.                                                 RPTHDR
001000     05  WS-RUN-YY            PIC 99.                             RPTHDR
001100     05  WS-RUN-MM            PIC 99.                             RPTHDR
001200     05  WS-RUN-DD            PIC 99.                             RPTHDR
001300 01  WS-RUN-TIME.                                                 RPTHDR
001400     05  WS-RUN-HH            PIC 99.                             RPTHDR
001500     05  WS-RUN-MN            PIC 99.                             RPTHDR
001600     05  WS-RUN-SS            PIC 99.                             RPTHDR
001700     05  WS-RUN-HS            PIC 99.                             RPTHDR
001800 01  WS-DAY-OF-WEEK           PIC 9.                              RPTHDR
001900 01  WS-DAY-NAMES.                                                RPTHDR
002000     05  FILLER PIC X(21) VALUE 'MONTUEWEDTHUFRISATSUN'.          RPTHDR
002100 01  WS-DAY-NAME-TABLE REDEFINES WS-DAY-NAMES.                    RPTHDR
002200     05  WS-DAY-NAME          PIC X(3) OCCURS 7 TIMES.            RPTHDR
002300 01  WS-HEADING-1.                                                RPTHDR
002400     05  FILLER               PIC X(10) VALUE "RUN DATE: ".       RPTHDR
002500     05  HD-MM                PIC 99.                             RPTHDR
002600     05  FILLER               PIC X VALUE '/'.                    RPTHDR
002700     05  HD-DD                PIC 99.                             RPTHDR
002800     05  FILLER               PIC X VALUE '/'.                    RPTHDR
002900     05  HD-YY                PIC 99.                             RPTHDR
003000     05  FILLER               PIC X(3) VALUE SPACES.              RPTHDR
003100     05  HD-DAY               PIC X(3).                           RPTHDR
003200     05  FILLER               PIC X(8) VALUE " PAGE: ".           RPTHDR
003300     05  HD-PAGE              PIC ZZZ9.                           RPTHDR
003400 01  WS-PAGE-COUNT            PIC 9(4) VALUE 0.                   RPTHDR
003500 procedure division.                                              RPTHDR
003600 0000-main.                                                       RPTHDR
003700     accept ws-run-date from date.                                RPTHDR
003800     accept ws-run-time from time.                                RPTHDR
003900     accept ws-day-of-week from day-of-week.                      RPTHDR
004000*> HEADING dates are printed mm/dd/yy, the year without century.  RPTHDR
004100     move ws-run-mm to hd-mm.                                     RPTHDR
004200     move ws-run-dd to hd-dd.                                     RPTHDR
004300     move ws-run-yy to hd-yy.                                     RPTHDR
004400     move ws-day-name (ws-day-of-week) to hd-day.                 RPTHDR
004500     add 1 to ws-page-count.                                      RPTHDR
004600     move ws-page-count to hd-page.                               RPTHDR
004700     display ws-heading-1.                                        RPTHDR
004800     stop run.                                                    RPTHDR
