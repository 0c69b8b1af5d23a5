#include "framework/main_actions.h"

#include <map>

#include <set>

namespace qor {

FrameCommand StandardFrameCommand(const QString& actionName) {
    static const std::map<QString, FrameCommand> commands = {
        {QStringLiteral("ActionQuitter"), FrameCommand::Quit},
        {QStringLiteral("ActionActualiserMenus"), FrameCommand::RefreshMenus},
        {QStringLiteral("ActionAfficherBarreOutils"), FrameCommand::ToggleToolBar},
        {QStringLiteral("ActionAfficherBarreEtat"), FrameCommand::ToggleStatusBar},
        {QStringLiteral("ActionCascade"), FrameCommand::Cascade},
        {QStringLiteral("ActionMosaiqueHorizontale"), FrameCommand::TileHorizontal},
        {QStringLiteral("ActionMosaiqueVerticale"), FrameCommand::TileVertical},
        {QStringLiteral("ActionToutReduire"), FrameCommand::MinimizeAll},
        {QStringLiteral("ActionToutReorganiser"), FrameCommand::Arrange},
        {QStringLiteral("ActionAidePDF"), FrameCommand::OpenDocument},
        {QStringLiteral("ActionManuelPDF"), FrameCommand::OpenDocument},
        {QStringLiteral("ActionAPropos"), FrameCommand::About},
        {QStringLiteral("ActionAide"), FrameCommand::Help},
    };
    const auto it = commands.find(actionName);
    return it == commands.end() ? FrameCommand::None : it->second;
}


const ActionDef* FindActionIn(const std::vector<ActionDef>& actions, const QString& name) {
    for (const auto& d : actions)
        if (d.name == name) return &d;
    return nullptr;
}

void ComputeMenuPaths(const std::vector<ActionDef>& actions, MenuState& state) {
    const QString sep = QStringLiteral(" > ");
    std::set<QString> paths;
    for (const auto& d : actions) {
        const QStringList parts = d.menu.split(sep);
        for (int i = 1; i <= parts.size(); ++i) paths.insert(QStringList(parts.mid(0, i)).join(sep));
    }
    for (const QString& p : paths) {
        bool anyVisible = false, anyEnabled = false;
        for (const auto& d : actions) {
            if (d.menu != p && !d.menu.startsWith(p + sep)) continue;
            const auto it = state.actions.find(d.name);
            const ActionState s = it == state.actions.end() ? ActionState{} : it->second;
            anyVisible = anyVisible || s.visible;
            anyEnabled = anyEnabled || (s.visible && s.enabled);
        }
        state.menus[p] = ActionState{anyVisible, anyEnabled};
    }
}

}  // namespace qor
