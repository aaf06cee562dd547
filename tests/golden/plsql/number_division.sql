-- NUMBER division in PL/SQL to Oracle's 40 significant digits; the .out
-- holds what Oracle prints.
set serveroutput on
declare
  -- NUMBER division keeps 40 significant digits: 1/3 shows 40 threes
  n number;
begin
  n := 1/3;
  dbms_output.put_line(n);
end;
/
