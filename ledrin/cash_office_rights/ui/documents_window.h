#pragma once
// "Documents d'habilitation" (TfrmDocumentsVavuv): the official documents of one authorisation of an
// establishment with their states; "Editer" prints the ticked ones and sets them printed only once the
// print went out whole (a preview closed without printing changes nothing); "Transférer habilitation"
// sends the authorisation to the cash-office program once every document is printed. No SQL.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "framework/form_modes.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/cash_office_rights/documents/document_requests.h"

namespace qor {
class TdmMain;
}
namespace qor::report {
class Report;
class Document;
}  // namespace qor::report

namespace qor::ledrin::cash_office_rights {

class TfrmDocumentsVavuv : public MergingChildWindow {
    Q_OBJECT
  public:
    // The opener's: the program's main data module and session, the user's establishments.
    TfrmDocumentsVavuv(TFormMode mode, QWidget* parent = nullptr);
    // `etablissements`: (identifier, "ETABLISSEMENT_ID - PATRONYME") lines.
    TfrmDocumentsVavuv(TdmMain& dm, const SessionContext& ctx, std::vector<std::pair<QString, QString>> etablissements,
                       TFormMode mode, QWidget* parent = nullptr);
    static TfrmDocumentsVavuv* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    void ChoisirEtablissement();
    void ChoisirRegisseur();
    void Actualiser();
    // Prints the ticked documents; the number marked printed.
    int Editer();
    bool TransfererHabilitation();

    // Shows the report and answers whether it went out whole; the preview's printingCompleted()
    // when not set. Tests drive it.
    using Apercu = std::function<bool(report::Report&, const report::Document&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    // Opens the sending window (TfrmTransfertHR when not set).
    using Transfert = std::function<void(std::int64_t habilitationId)>;
    void SetTransfert(Transfert t) { transfert_ = std::move(t); }
    // Shows a warning (the message box when not set).
    void SetAvertissement(std::function<void(const QString&)> a) { avertir_ = std::move(a); }
    std::int64_t Habilitation() const { return habilitation_; }

    QComboBox* CbEtab;
    QComboBox* CbRegisseur;
    QLineEdit* EdObjet;
    QLineEdit* EdType;
    // The boxes by document number (10 stands for the creation decision of every type).
    std::map<int, QCheckBox*> Cases;
    std::map<int, QLineEdit*> Etats;
    QAction* ActionEditer;
    QAction* ActionTransfertHabilitation;
    QAction* ActionActualiser;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    TdmDocumentsVavuv dm_;
    TFormMode mode_;
    QString etablissement_;
    std::int64_t habilitation_ = 0;
    int creation_ = 0;
    std::vector<DemandeDocument> demandes_;
    std::vector<LigneRegisseur> regisseurs_;
    QList<QAction*> actions_;
    Apercu apercu_;
    Transfert transfert_;
    std::function<void(const QString&)> avertir_;
    void avertir(const QString& texte, TMsgDlgType genre = mtWarning);
    void activerTransfert();
    void activerEditer();
};

void RegisterDocumentsWindow();

}  // namespace qor::ledrin::cash_office_rights
