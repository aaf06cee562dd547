declare
  t timestamp(3) with time zone := timestamp '2024-01-05 10:20:30 UTC';
  d interval day(2) to second(6) := interval '1 02:03:04.5' day to second;
  y interval year to month := interval '3' year;
begin
  t := t + d - y;
  dbms_output.put_line(extract(second from t) || to_char(t, 'FF3 TZR'));
end;
