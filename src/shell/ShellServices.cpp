#include "shell/ShellServices.h"

ShellServices& ShellServices::shared() {
    static ShellServices services;
    return services;
}

void ShellServices::resetForTesting() { shared() = ShellServices(); }
