-- Format models: TO_CHAR number masks, date masks with suffixes, TO_NUMBER
-- with hexadecimal, and TO_DATE's distinct errors.
select to_char(-1234.5, '$9,999.99') a, to_char(-1234.5, '9999.99MI') b, to_char(-12, '99PR') c from dual;
select to_char(1234, '9.99EEEE') d, to_char(-0.00012345, '9.9EEEE') d2, to_char(255, 'XX') e, to_char(255, 'xxxx') e2,
       to_char(10, '0XXX') e3, to_char(256, 'XX') e4 from dual;
select to_char(12, 'S999') f, to_char(-12, '999S') f2, to_char(1.5, '99V99') g, to_char(1994, 'RN') r,
       to_char(1994, 'FMrn') r2, '[' || to_char(0, 'B999') || ']' h from dual;
select to_char(1234.5, 'FM9,999.00') fm, to_char(0.5, '0.99') z, to_char(12345, '999') too_big from dual;
select to_number('FF', 'XX') a, to_number('1f', 'xx') b, to_number('$1,234.50', '$9,999.99') c from dual;
select to_number('FFF', 'XX') from dual;
select to_char(to_date('2024-08-03', 'YYYY-MM-DD'), 'IW IYYY WW W Q J DDD') iso,
       to_char(to_date('2024-08-03', 'YYYY-MM-DD'), 'DDth DDTH Ddspth DDSP') suffixes,
       to_char(to_date('2024-08-03', 'YYYY-MM-DD'), 'fmMonth DDth, YYYY') pretty from dual;
select to_char(to_date('2021-01-02', 'YYYY-MM-DD'), 'IYYY-IW') iso_week, to_char(to_date('2024-12-30', 'YYYY-MM-DD'), 'IYYY-IW') next_iso from dual;
select to_char(to_date('2024-03-21', 'YYYY-MM-DD'), 'fmDdspth "of" Month') spelled, to_char(to_date('2011-11-11', 'YYYY-MM-DD'), 'DDTH') eleventh from dual;
select to_date('2024-13-01', 'YYYY-MM-DD') from dual;
select to_date('2024-02-30', 'YYYY-MM-DD') from dual;
select to_date('2024-02-32', 'YYYY-MM-DD') from dual;
select to_date('2024-AB-01', 'YYYY-MM-DD') from dual;
select to_date('2024-02', 'YYYY-MM-DD') from dual;
select to_date('2024-02-01 extra', 'YYYY-MM-DD') from dual;
select to_date('2024x02-01', 'YYYY"-"MM-DD') from dual;
select to_char(to_date('2024/02/29', 'YYYY-MM-DD'), 'YYYY-MM-DD') leap from dual;
