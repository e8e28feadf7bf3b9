000100 IDENTIFICATION DIVISION.                                         SMPL0006
000200 PROGRAM-ID. RPTHDR.                                              SMPL0006
000300 DATE-WRITTEN. 01/05/93.                                          SMPL0006
000400* RPTHDR: PAGE HEADING OF THE MONTHLY REPORTS: RUN DATE, RUN TIME,SMPL0006
000500* DAY OF THE WEEK AND THE PAGE NUMBER.                            SMPL0006
000600 ENVIRONMENT DIVISION.                                            SMPL0006
000700 DATA DIVISION.                                                   SMPL0006
000800 WORKING-STORAGE SECTION.                                         SMPL0006
000900 01  WS-RUN-DATE.                                                 SMPL0006
001000     05  WS-RUN-YY            PIC 99.                             SMPL0006
001100     05  WS-RUN-MM            PIC 99.                             SMPL0006
001200     05  WS-RUN-DD            PIC 99.                             SMPL0006
001300 01  WS-RUN-TIME.                                                 SMPL0006
001400     05  WS-RUN-HH            PIC 99.                             SMPL0006
001500     05  WS-RUN-MN            PIC 99.                             SMPL0006
001600     05  WS-RUN-SS            PIC 99.                             SMPL0006
001700     05  WS-RUN-HS            PIC 99.                             SMPL0006
001800 01  WS-DAY-OF-WEEK           PIC 9.                              SMPL0006
001900 01  WS-DAY-NAMES.                                                SMPL0006
002000     05  FILLER PIC X(21) VALUE 'MONTUEWEDTHUFRISATSUN'.          SMPL0006
002100 01  WS-DAY-NAME-TABLE REDEFINES WS-DAY-NAMES.                    SMPL0006
002200     05  WS-DAY-NAME          PIC X(3) OCCURS 7 TIMES.            SMPL0006
002300 01  WS-HEADING-1.                                                SMPL0006
002400     05  FILLER               PIC X(10) VALUE "RUN DATE: ".       SMPL0006
002500     05  HD-MM                PIC 99.                             SMPL0006
002600     05  FILLER               PIC X VALUE '/'.                    SMPL0006
002700     05  HD-DD                PIC 99.                             SMPL0006
002800     05  FILLER               PIC X VALUE '/'.                    SMPL0006
002900     05  HD-YY                PIC 99.                             SMPL0006
003000     05  FILLER               PIC X(3) VALUE SPACES.              SMPL0006
003100     05  HD-DAY               PIC X(3).                           SMPL0006
003200     05  FILLER               PIC X(8) VALUE " PAGE: ".           SMPL0006
003300     05  HD-PAGE              PIC ZZZ9.                           SMPL0006
003400 01  WS-PAGE-COUNT            PIC 9(4) VALUE 0.                   SMPL0006
003500 procedure division.                                              SMPL0006
003600 0000-main.                                                       SMPL0006
003700     accept ws-run-date from date.                                SMPL0006
003800     accept ws-run-time from time.                                SMPL0006
003900     accept ws-day-of-week from day-of-week.                      SMPL0006
004000*> HEADING dates are printed mm/dd/yy, the year without century.  SMPL0006
004100     move ws-run-mm to hd-mm.                                     SMPL0006
004200     move ws-run-dd to hd-dd.                                     SMPL0006
004300     move ws-run-yy to hd-yy.                                     SMPL0006
004400     move ws-day-name (ws-day-of-week) to hd-day.                 SMPL0006
004500     add 1 to ws-page-count.                                      SMPL0006
004600     move ws-page-count to hd-page.                               SMPL0006
004700     display ws-heading-1.                                        SMPL0006
004800     stop run.                                                    SMPL0006
