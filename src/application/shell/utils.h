// Small checks of the running system.
#pragma once

class Utils {
  public:
    // Whether the running operating system is one the program supports; every Linux system is.
    static bool isVersionSafe();
};
