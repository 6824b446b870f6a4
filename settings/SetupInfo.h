// What setup, the install helper and the uninstaller ask before they
// change the system: is the user an administrator, and how many users are
// logged on. Both come from libraries looked up at run time; every missing
// piece answers 0.
#pragma once

class C_SETUP_INFO {
  public:
    C_SETUP_INFO();
    int IsNt() const { return nt_; }
    // 1 when the calling process's token is in the Administrators group.
    int IsUserAdmin() const;
    // Sessions that have a user name.
    int LoggedOnSessionCount() const;

  private:
    int nt_ = 0;
};
