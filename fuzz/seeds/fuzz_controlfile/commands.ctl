TELEBENCH-COMMANDS;
14;set2.set;
1;list.lst;
0;responses.txt;
13;../x;
