create table t (a timestamp(3) with local time zone, b timestamp with time zone, c interval day(3) to second(2), d interval year(4) to month)
