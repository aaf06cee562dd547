-- RAW columns and values: HEXTORAW, RAWTOHEX, text read as hex, byte order,
-- the column's length, and RAW in PL/SQL with UTL_RAW; the .out holds what
-- Oracle 19c prints.
create table rw (id number, r raw(4));
insert into rw values (1, hextoraw('0A0B'));
insert into rw values (2, '0a');
insert into rw values (3, hextoraw('FF'));
insert into rw values (4, null);
select id, rawtohex(r) hex from rw order by r;
select id from rw where r = hextoraw('0a0b');
select id from rw where r > hextoraw('0A') order by id;
-- Longer than the column: ORA-12899.
insert into rw values (5, hextoraw('0102030405'));
-- Text that is no hex: ORA-01465.
insert into rw values (6, 'XYZ');
select hextoraw('1') a, hextoraw('abc') b from dual;
select rawtohex('01a') c from dual;
select length(sys_guid()) len from dual;
select cast(hextoraw('0A0B') as varchar2(4)) v from dual;
select column_name, data_type, data_length from user_tab_columns where table_name = 'RW' order by column_id;
set serveroutput on
declare
  r raw(4);
  v varchar2(20);
  fetched raw(4);
begin
  r := hextoraw('0a1b');
  dbms_output.put_line(r);
  v := r;
  dbms_output.put_line(v);
  r := 'ff00';
  dbms_output.put_line(rawtohex(r));
  dbms_output.put_line(utl_raw.cast_to_varchar2(hextoraw('4041424344')));
  dbms_output.put_line(rawtohex(utl_raw.cast_to_raw('ab')));
  dbms_output.put_line(utl_raw.length(hextoraw('010203')));
  dbms_output.put_line(rawtohex(utl_raw.concat(hextoraw('01'), hextoraw('0203'))));
  dbms_output.put_line(rawtohex(utl_raw.substr(hextoraw('0102030405'), 2, 3)));
  dbms_output.put_line(utl_raw.length(sys_guid()));
  select r into fetched from rw where id = 1;
  dbms_output.put_line(fetched);
  if hextoraw('0A') < hextoraw('0A00') then
    dbms_output.put_line('shorter first');
  end if;
end;
/
-- Too long for a RAW(2) variable.
declare
  r raw(2);
begin
  r := hextoraw('010203');
end;
/
-- Text that is no hex, assigned to a RAW variable.
declare
  r raw(2);
begin
  r := 'xyz';
end;
/
