// The main window's settings files: the settings record to and from the configuration page's
// controls, File/Open and File/Save of recipe files, and PortSetting.ini of the port dialog.
#include "pages/config/TXeConfigFrame.h"
#include "platform/ProgramFile.h"
#include "printer/IniFile.h"
#include "gui/FileDialogs.h"
#include "gui/GuiText.h"
#include "gui/MessageBox.h"
#include "shell/TMainForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>

namespace {

const char* const kRecipeFilter = "rcp (*.rcp)|*.rcp";
const char* const kPortSection = "Port Setting";
const char* const kNetworkIpKey = "Network IP";
const char* const kNetworkPortKey = "Network Port";

// Calls the visitor for every control of the configuration page that mirrors a field of the
// record, in the order the controls are set (setting the per-cut value runs the page's
// per-cut rule, which may reset the stripper, so the stripper comes first):
//   check(name, bool&)             tick box
//   value(name, int32_t&)          combo item index or spin value
//   text(name, std::string&)       edit text
//   radio(on, off, field)          button `on` for a non-zero field, `off` for zero
template <class Visitor>
void ForEachControl(stDataInfo& d, Visitor&& v) {
    stPntConf& c = d.PntConf;
    struct Row {
        const char* check;
        const char* value;
        stCheckValue& field;
    };
    const Row printing[] = {
        {"Chk_Darkness", "Cbo_Darkness", c.Darkness},
        {"Chk_Speed", "Cbo_Speed", c.Speed},
        {"Chk_Stripper", "Cbo_Stripper", c.Stripper},
        {"Chk_PerCut", "SpinEd_PerCut", c.PerCut},
        {"Chk_PrintingMode", "Cbo_PrintingMode", c.PrintingMode},
        {"Chk_StopPos", "SpinEd_StopPos", c.StopPos},
        {"Chk_AutoSensorMode", "Cbo_AutoSensorMode", c.AutoSensorMode},
        {"Chk_Codepage", "Cbo_Codepage", c.Codepage},
    };
    const Row device[] = {
        {"Chk_LcdLang", "Cbo_LcdLang", c.LcdLang},
        {"Chk_Keyboard", "Cbo_Keyboard", c.Keyboard},
        {"Chk_Buzzer", "Cbo_Buzzer", c.Buzzer},
        {"Chk_SmartBack", "Cbo_SmartBack", c.SmartBack},
        {"Chk_TopOfForm", "Cbo_TopOfForm", c.TopOfForm},
        {"Chk_Simulation", "Cbo_Simulation", c.Simulation},
    };
    for (const Row& r : printing) v.check(r.check, r.field.Check);
    for (const Row& r : printing) v.value(r.value, r.field.Value);
    for (const Row& r : device) v.check(r.check, r.field.Check);
    v.check("Chk_RTC", c.RTC.Check);
    v.check("Chk_LcdPwd", c.LcdPwd.Check);
    for (const Row& r : device) v.value(r.value, r.field.Value);
    v.radio("RBtn_RtcByUser", "RBtn_RtcByPC", c.RTC.Value);
    v.value("Cbo_LcdPwd", c.LcdPwd.Value);
    v.text("Ed_LcdPwd", c.LcdPwd.Text);

    stPntIO& io = d.PntIO;
    v.value("Cbo_Baudrate", io.Baudrate);
    v.value("Cbo_Parity", io.Parity);
    v.value("Cbo_DataBits", io.DataBits);
    v.value("Cbo_StopBits", io.StopBits);
    v.text("Ed_Alias", io.Net.AliasName);
    v.value("SpinEd_NetPort", io.Net.NetPort);
    v.radio("RBtn_DHCP", "RBtn_StaticIP", io.Net.DHCP_On);
    v.text("Ed_IP", io.Net.IP);
    v.text("Ed_SubMask", io.Net.SubMask);
    v.text("Ed_Gateway", io.Net.Gateway);

    v.value("Cbo_ModuleActive", io.WiFi.ModuleActive);
    v.value("Cbo_CountryCode", io.WiFi.CountryCode);
    v.text("Ed_SSID", io.WiFi.SSID);
    v.value("Cbo_Security", io.WiFi.Security);
    v.value("Cbo_Authentication", io.WiFi.Authentication);
    v.value("Cbo_DefaultKey", io.WiFi.DefaultKey);
    for (int n = 0; n < 4; ++n) {
        const std::string suffix = "_" + std::to_string(n + 1);
        v.value(("Cbo_KeySize" + suffix).c_str(), io.WiFi.WepKey[n].Size);
        v.value(("Cbo_KeyType" + suffix).c_str(), io.WiFi.WepKey[n].Type);
        v.text(("Ed_WepKey" + suffix).c_str(), io.WiFi.WepKey[n].Data);
    }
    v.value("Cbo_PskEncryption", io.WiFi.PSK_Encryption);
    v.text("Ed_PSK", io.WiFi.PSK);

    v.value("Cbo_DevicePower", io.BT.DevicePower);
    v.value("Cbo_DeviceVisible", io.BT.DeviceVisible);
    v.value("Cbo_OperationMode", io.BT.OperationMode);
    v.text("Ed_PinCode", io.BT.PinCode);

    v.value("Cbo_LPT", io.PortActive_LPT);
    v.value("Cbo_COM", io.PortActive_COM);
    v.value("Cbo_Ethernet", io.PortActive_Ethernet);
    v.value("Cbo_USB", io.PortActive_USB);
    v.value("Cbo_Bluetooth", io.PortActive_Bluetooth);
}

template <class T>
T* Control(QObject* page, const char* name) {
    return page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Record to controls. A combo's new index runs none of the page's handlers (its item index
// is set, not chosen); a tick box, radio button, spin value or edit text runs its handlers.
struct ToControls {
    QObject* page;
    void check(const char* name, bool& field) {
        if (auto* box = Control<QAbstractButton>(page, name)) box->setChecked(field);
    }
    void value(const char* name, int32_t& field) {
        if (auto* combo = Control<QComboBox>(page, name)) {
            QSignalBlocker quiet(combo);
            combo->setCurrentIndex(field);
        } else if (auto* spin = Control<QSpinBox>(page, name)) {
            spin->setValue(field);
        }
    }
    void text(const char* name, std::string& field) {
        if (auto* edit = Control<QLineEdit>(page, name)) edit->setText(ToQ(field));
    }
    template <class T>
    void radio(const char* on, const char* off, T& field) {
        if (auto* button = Control<QAbstractButton>(page, field != 0 ? on : off)) button->setChecked(true);
    }
};

// Controls to record; changes no control.
struct FromControls {
    QObject* page;
    void check(const char* name, bool& field) {
        if (auto* box = Control<QAbstractButton>(page, name)) field = box->isChecked();
    }
    void value(const char* name, int32_t& field) {
        if (auto* combo = Control<QComboBox>(page, name)) {
            field = combo->currentIndex();
        } else if (auto* spin = Control<QSpinBox>(page, name)) {
            field = spin->value();
        }
    }
    void text(const char* name, std::string& field) {
        if (auto* edit = Control<QLineEdit>(page, name)) field = FromQ(edit->text());
    }
    // The clock source reads 0 only when "by PC" is checked; DHCP reads on only when its
    // own button is checked.
    void radio(const char*, const char* off, int32_t& field) {
        if (auto* button = Control<QAbstractButton>(page, off)) field = button->isChecked() ? 0 : 1;
    }
    void radio(const char* on, const char*, bool& field) {
        if (auto* button = Control<QAbstractButton>(page, on)) field = button->isChecked();
    }
};

std::string PortSettingFileName() { return platform::ProgramFolder() + "PortSetting.ini"; }

// A recipe is saved under the chosen name when its last four characters are ".rcp" in any
// letter case, otherwise under the name with ".rcp" appended.
std::string RecipeFileName(const std::string& chosen) {
    std::string tail = chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : chosen;
    for (char& ch : tail)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return tail == ".rcp" ? chosen : chosen + ".rcp";
}

}  // namespace

void TMainForm::DataInfoToControls() { ForEachControl(DataInfo, ToControls{ConfigFrame}); }

void TMainForm::ControlsToDataInfo() { ForEachControl(DataInfo, FromControls{ConfigFrame}); }

void TMainForm::mi_OpenClick() {
    SetDialogFileName(*mOpenDialog, "");
    SetDialogFilter(*mOpenDialog, kRecipeFilter);
    std::string path;
    if (!RunFileDialog(*mOpenDialog, path)) return;
    if (GlobalInfo.LoadConfigFile(path)) {
        DataInfoToControls();
    } else {
        // A file that could not be read at all (a FIFO or device, or far too large) says why.
        ShowBox(TBoxKind::Plain, ApplicationTitle(),
                GlobalInfo.LoadError.empty() ? "Load Recipe Fail. Data Format of Recipe Is Wrong." : GlobalInfo.LoadError);
    }
}

void TMainForm::mi_SaveClick() {
    SetDialogFilter(*mSaveDialog, kRecipeFilter);
    SetDialogFileName(*mSaveDialog, "");
    // The name may still get ".rcp" appended, so the dialog asks nothing about overwriting.
    mSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    std::string path;
    if (!RunFileDialog(*mSaveDialog, path)) return;
    ControlsToDataInfo();
    GlobalInfo.SaveConfigFile(RecipeFileName(path));
}

void TMainForm::LoadPortSetting(QWidget* dialog) {
    const std::string path = PortSettingFileName();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    IniFile ini(path);
    if (auto* ip = Control<QLineEdit>(dialog, "Ed_IP"))
        ip->setText(ToQ(ini.ReadString(kPortSection, kNetworkIpKey, "192.168.102.122")));
    if (auto* port = Control<QSpinBox>(dialog, "SpinEd_NetPort"))
        port->setValue(ini.ReadInteger(kPortSection, kNetworkPortKey, 9100));
}

void TMainForm::SavePortSetting(QWidget* dialog) {
    auto* ip = Control<QLineEdit>(dialog, "Ed_IP");
    auto* port = Control<QSpinBox>(dialog, "SpinEd_NetPort");
    IniFile ini(PortSettingFileName(), IniFile::Content::Load, IniFile::Writes::Buffered);
    ini.WriteString(kPortSection, kNetworkIpKey, ip ? FromQ(ip->text()) : std::string());
    ini.WriteInteger(kPortSection, kNetworkPortKey, port ? port->value() : 0);
    ini.UpdateFile();
}
