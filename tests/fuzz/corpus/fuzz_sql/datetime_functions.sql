select extract(timezone_hour from systimestamp), cast('2024-01-05 10:20:30' as timestamp(3)), to_dsinterval('P1DT2H'), numtoyminterval(1.5, 'YEAR') from dual
