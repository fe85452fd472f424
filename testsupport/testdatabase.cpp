int quorel_testsupport_placeholder = 0;
