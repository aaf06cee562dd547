select timestamp '2024-01-05 10:20:30.123 +05:30', interval '1 02:03:04.5' day(3) to second(2), interval '90' minute, interval '1-2' year to month from dual
