-- TIMESTAMP, TIMESTAMP WITH TIME ZONE and INTERVAL in SQL: columns keep
-- their precision, arithmetic follows the calendar (leap days, month ends),
-- zoned values compare and sort by their instant, and literals Oracle
-- refuses give its errors.
create table gt_shift (
  id number primary key,
  started timestamp(3),
  ended timestamp(3),
  zoned timestamp with time zone,
  pause interval day to second,
  term interval year to month);
insert into gt_shift values (1, timestamp '2024-02-28 22:00:00.1234', timestamp '2024-02-29 06:30:00',
  timestamp '2024-02-28 22:00:00 +05:30', interval '0 00:30:00' day to second, interval '1-6' year to month);
insert into gt_shift values (2, timestamp '2024-02-29 23:59:59.9999', timestamp '2024-03-01 08:00:00',
  timestamp '2024-03-01 04:00:00 UTC', interval '45' minute, interval '2' year);
insert into gt_shift (id) values (3);
-- The fraction is rounded to the column's three digits, across midnight.
select id, started, ended, pause, term from gt_shift order by started;
select id, extract(day from ended - started) d, extract(hour from ended - started) h,
       extract(minute from ended - started) m, extract(second from ended - started) s
  from gt_shift where id < 3 order by id;
select id, to_char(started + pause, 'YYYY-MM-DD HH24:MI:SS.FF3') back_at,
       to_char(started + term, 'YYYY-MM-DD') term_ends
  from gt_shift where id = 1;
-- Zoned values: shown in their zone, extracted and ordered in UTC.
select id, to_char(zoned, 'YYYY-MM-DD HH24:MI TZH:TZM') local_time, extract(hour from zoned) utc_hour,
       extract(timezone_hour from zoned) tzh, extract(timezone_minute from zoned) tzm
  from gt_shift where zoned is not null order by zoned desc;
select count(*) from gt_shift where pause > interval '40' minute;
select id from gt_shift where started = timestamp '2024-03-01 00:00:00';
select column_name, data_type, data_length from user_tab_columns where table_name = 'GT_SHIFT' order by column_id;
-- Month ends: the day is kept, or the month has no such day.
select to_char(timestamp '2024-01-29 10:00:00' + interval '1' month, 'YYYY-MM-DD HH24:MI') from dual;
select to_char(date '2024-01-31' + interval '1' month, 'YYYY-MM-DD') from dual;
select to_char(timestamp '2024-02-29 12:00:00' + interval '1' year, 'YYYY-MM-DD') from dual;
select to_char(timestamp '2024-02-29 12:00:00' + interval '4' year, 'YYYY-MM-DD') from dual;
-- DATE plus an interval stays a DATE.
select to_char(date '2024-12-31' + interval '1 01:30:00' day to second, 'DD.MM.YYYY HH24:MI:SS') from dual;
select to_char(to_timestamp('2024-07-04 09:15:30.25', 'YYYY-MM-DD HH24:MI:SS.FF'), 'DD.MM.YYYY HH24:MI:SS.FF2') from dual;
select to_char(to_timestamp_tz('2024-07-04 23:30 -04:00', 'YYYY-MM-DD HH24:MI TZH:TZM') + interval '1' hour,
               'YYYY-MM-DD HH24:MI TZH:TZM') from dual;
-- CAST to the datetime types rounds to the precision; to DATE drops the fraction.
select to_char(cast(timestamp '2024-01-05 10:20:30.5' as timestamp(0)), 'HH24:MI:SS') rounded,
       to_char(cast(timestamp '2024-01-05 10:20:30.2' as date), 'HH24:MI:SS') as_date,
       extract(minute from cast('0 01:30:00' as interval day to second)) m from dual;
select extract(year from date '1998-03-07') y, extract(month from interval '1-11' year to month) m from dual;
select interval '300' day from dual;
select interval '1 25:00:00' day to second from dual;
select interval '1-12' year to month from dual;
select timestamp '2024-02-30 00:00:00' from dual;
select timestamp '2024-01-01 10:00:00' + timestamp '2024-01-01 10:00:00' from dual;
select interval '1' day + interval '1' month from dual;
select extract(hour from date '2024-01-01') from dual;
