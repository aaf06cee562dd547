-- Regular expressions: Oracle's documented examples, each match parameter,
-- back references, errors, and the same functions in PL/SQL.
select regexp_substr('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,') "REGEXPR_SUBSTR" from dual;
select regexp_substr('http://www.example.com/products', 'http://([[:alnum:]]+\.?){3,4}/?') "REGEXP_SUBSTR" from dual;
select regexp_substr('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4) "REGEXP_SUBSTR" from dual;
select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6) "REGEXP_INSTR" from dual;
select regexp_instr('500 Oracle Parkway, Redwood Shores, CA', '[s|r|p][[:alpha:]]{6}', 3, 2, 1, 'i') "REGEXP_INSTR" from dual;
select regexp_instr('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 2) "REGEXP_INSTR" from dual;
select regexp_replace('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' ') "REGEXP_REPLACE" from dual;
select regexp_replace('515.123.4567', '([[:digit:]]{3})\.([[:digit:]]{3})\.([[:digit:]]{4})', '(\1) \2-\3') phone from dual;
select regexp_count('123123123123123', '(12)3', 1, 'i') regexp_count from dual;
select regexp_count('123 123 123 123', '123', 3, 'i') count from dual;
-- i and c: case; n: the dot and newlines; m: lines; x: whitespace in the pattern.
select regexp_count('Aa', 'a', 1, 'i') i, regexp_count('Aa', 'a', 1, 'c') c, regexp_count('Aa', 'a', 1, 'ci') ci from dual;
select regexp_count('a' || chr(10) || 'b', 'a.b') dot, regexp_count('a' || chr(10) || 'b', 'a.b', 1, 'n') dot_n from dual;
select regexp_count('a' || chr(10) || 'a', '^a$') lines, regexp_count('a' || chr(10) || 'a', '^a$', 1, 'm') lines_m from dual;
select regexp_count('AB', 'A B') spaced, regexp_count('AB', 'A B', 1, 'x') spaced_x from dual;
select ename from emp where regexp_like(ename, '^(a|j)', 'i') order by ename;
select count(*) from emp where not regexp_like(ename, 'A');
select regexp_substr('kim@example.com', '^[^@]+') local_part, regexp_replace('한글 테스트', '(\S+) (\S+)', '\2 \1') swapped from dual;
select regexp_substr('abc', '(a') from dual;
select regexp_substr('abc', '[a') from dual;
select regexp_count('abc', 'a', 1, 'q') from dual;
select regexp_instr('abc', 'a', 0) from dual;
set serveroutput on
declare
  s varchar2(100) := 'Order 1234 shipped 2024-01-05';
begin
  if regexp_like(s, '^order', 'i') then
    dbms_output.put_line('matches');
  end if;
  dbms_output.put_line(regexp_substr(s, '\d{4}-\d{2}-\d{2}'));
  dbms_output.put_line(regexp_instr(s, '\d+'));
  dbms_output.put_line(regexp_replace(s, '\d', '#'));
  dbms_output.put_line(regexp_count(s, '\d'));
end;
/
