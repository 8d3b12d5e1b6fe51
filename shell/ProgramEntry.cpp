#include "shell/ProgramEntry.h"

#include "platform/InstanceLock.h"
#include "gui/Application.h"
#include "gui/MessageBox.h"

#include <QTimer>
#include <cstdlib>
#include <exception>

const TToolNames& ToolNames(TTool tool) {
    static const TToolNames names[] = {
        {"MorvinUpdate", "XeUpdate", "XeUpdate.exe"},
        {"MorvinConfig", "XeConfig", "XeConfig.exe"},
        {"MorvinLoader", "XeLoader", "XeLoader.exe"},
        {"MorvinDoctor", "XeDoctor", "XeDoctor.exe"},
    };
    return names[static_cast<int>(tool)];
}

bool ClaimSingleInstance(TTool tool, platform::InstanceLock& lock) {
    if (lock.Acquire() != platform::InstanceLock::Result::Taken) return true;
    ShowBox(TBoxKind::Information, ToolNames(tool).DuplicateCaption, "Dulplicate Executing Program.");
    return false;
}

int RunTool(TTool tool, int argc, char** argv) {
    TApplication app(argc, argv, ToolNames(tool).CodeName);
    // Held until the process ends.
    static platform::InstanceLock lock(ToolNames(tool).InstanceName);
    if (!ClaimSingleInstance(tool, lock)) return 0;
    try {
        TMainForm form(tool);
        form.show();
        // For the start-up benchmark: end as soon as the shown window has been processed.
        if (std::getenv("MORVIN_QUIT_WHEN_SHOWN")) QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
    } catch (const std::exception& e) {
        MainForm = nullptr;
        TApplication::ShowException(e.what());
    } catch (...) {
        MainForm = nullptr;
        TApplication::ShowException("");
    }
    return 0;
}
