-- A sandbox:PATH file written by an older sandbox (passwords as text,
-- numbers as SQLite's INTEGER/REAL, no layout version) is refused with a
-- clear message and left as it was; the session stays unconnected.
connect demo/demo@sandbox:helpers/older_format.db
select 1 from dual;
connect demo/demo@sandbox
show user
