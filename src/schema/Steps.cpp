#include "schema/Schema.h"

namespace schema {

// Each subsystem adds its tables here, with a version above every earlier one.
const QList<Step>& AllSteps() {
    static const QList<Step> steps = {
    };
    return steps;
}

}  // namespace schema
