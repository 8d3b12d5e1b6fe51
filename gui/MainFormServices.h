#pragma once
// What the pages use of the main window: the menus on and off around long operations, the
// status bar, and the network adapter list with the chosen adapter. The main window
// implements it; a page test may put a small stand-in in its place.
#include <string>
#include <vector>

class TStatusPanels;

class TMainFormServices {
public:
    virtual ~TMainFormServices() = default;

    // Switches the main-menu items off (false) and on again (true).
    virtual void EnableMenus(bool enable) = 0;
    // Rebuilds AdapterList: "Default Adapter", then each local adapter's first address.
    virtual void RefreshAdapterList() = 0;
    // Stores the adapter chosen for the network search and tells the search.
    virtual void SetSelectedAdapter(const std::string& adapter) = 0;

    // The four-panel status bar; pages may write it directly.
    TStatusPanels* MyStatusBar = nullptr;
    std::vector<std::string> AdapterList;
    // Read freely; write through SetSelectedAdapter.
    std::string SelectedAdapter;
};

// The application's main window; set before the main window's constructor does its own work,
// so code that runs inside the constructor may already use it. Null while there is none.
extern TMainFormServices* MainForm;
