-- Logon failures: a wrong password and an unknown server leave the client
-- unconnected; a later good logon works again. The expected text is that of
-- a machine without the Oracle client library (any server but the sandbox
-- then says what to install).
connect demo/wrong@sandbox
select 1 from dual;
connect demo/demo@nowhere
connect nobody/x
connect demo/demo@sandbox
show user
