#include "link/LinkDienste.h"

#include "link/Apci.h"

void LinkDienste::ReaktionEmpfang(T_ComVar& end) { ::ReaktionEmpfang(end); }
