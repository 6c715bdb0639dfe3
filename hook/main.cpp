#include "tandrel_hook.h"

int main() {
    return TandrelHook::main();
}
