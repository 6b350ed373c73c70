/*
 * Passes the receive reaction of an end on to the free ReaktionEmpfang function.
 */
#include "link/LinkDienste.h"

#include "link/Apci.h"

namespace telebench {

void LinkDienste::ReaktionEmpfang(T_ComVar& end) { telebench::ReaktionEmpfang(end); }

}  // namespace telebench
