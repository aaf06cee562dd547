create table r1 (id raw(16) default sys_guid() primary key, b long raw, c raw(2000))
