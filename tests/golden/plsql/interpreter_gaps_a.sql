-- golden: disabled
-- Declarations and types where the sandbox's interpreter still differs from
-- Oracle; the .out holds what Oracle prints.
set serveroutput on
declare
  -- NUMBER division keeps 40 significant digits: 1/3 shows 40 threes
  n number;
begin
  n := 1/3;
  dbms_output.put_line(n);
end;
/
