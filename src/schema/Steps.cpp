#include "schema/Schema.h"
#include "schema/UserTables.h"

namespace schema {

// Each subsystem adds its tables here, with a version above every earlier one.
const QList<Step>& AllSteps() {
    static const QList<Step> steps = {
        {10, "users", CreateUserTables},
    };
    return steps;
}

}  // namespace schema
