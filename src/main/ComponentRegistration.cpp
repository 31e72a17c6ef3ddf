#include "main/ComponentRegistration.h"

namespace Vell::Program {

void RegisterAllComponents() {}

}  // namespace Vell::Program
