#include "ledrin/receivables/recovery/ui/documents_window.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/recovery/slip_report.h"
#include "platform/report/report.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::recovery {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
constexpr int kIndex = Qt::UserRole;  // position of the node in noeuds_, -1 for the root and establishments

}  // namespace

TfrmVisuRecouvrementDocuments::TfrmVisuRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                                             TFormMode mode, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm, ctx, std::move(etablissements)), mode_(mode) {
    setObjectName(QStringLiteral("frmVisuRecouvrementDocuments"));
    auto* l = new QVBoxLayout(this);
    tvMaitre = new QTreeWidget(this);
    tvMaitre->setHeaderHidden(true);
    l->addWidget(tvMaitre);
    auto* b = new QHBoxLayout;
    btEditer = new QPushButton(QStringLiteral("Editer"), this);
    btReediter = new QPushButton(L("Rééditer"), this);
    btValider = new QPushButton(QStringLiteral("Valider"), this);
    btActualiser = new QPushButton(QStringLiteral("Actualiser"), this);
    for (QPushButton* x : {btEditer, btReediter, btValider, btActualiser}) b->addWidget(x);
    btEditer->setToolTip(QStringLiteral("Editer les ordres de recouvrement"));
    btReediter->setToolTip(L("Rééditer les ordres de recouvrements"));
    btValider->setToolTip(QStringLiteral("Valider les ordres de recouvrement"));
    btActualiser->setToolTip(QStringLiteral("Actualiser les informations concernant les ordres de recouvrement"));
    // The operations are only for a read-write access; a read-only one sees the tree.
    for (QPushButton* x : {btEditer, btReediter, btValider}) x->setVisible(mode_ == fmReadWrite);
    l->addLayout(b);
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem*, QTreeWidgetItem*) { actions(); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    connect(btReediter, &QPushButton::clicked, this, guarded([this] { Reediter(); }));
    connect(btValider, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RafraichirArbre(); }));
    RafraichirArbre();
}

void TfrmVisuRecouvrementDocuments::RafraichirArbre() {
    const NoeudDocuments avant = NoeudCourant();
    main_.RafraichirInstantane();
    noeuds_ = dm_.ConstruireArbre();
    const QSignalBlocker bloque(tvMaitre);
    tvMaitre->clear();
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Bordereaux des recouvrements")});
    racine->setData(0, kIndex, -1);
    QTreeWidgetItem* etab = nullptr;
    QString dernier;
    for (std::size_t i = 0; i < noeuds_.size(); ++i) {
        const auto& n = noeuds_[i];
        if (!etab || n.etablissementId != dernier) {
            etab = new QTreeWidgetItem(racine, {L("N° établissement ") + n.etablissementId});
            etab->setToolTip(0, n.patronyme);
            etab->setData(0, kIndex, -1);
            dernier = n.etablissementId;
        }
        const QString texte = n.bordereauId < 0 ? QStringLiteral("En attente")
                                                : L("N° ") + QString::number(n.numero) + QStringLiteral(" du ") +
                                                      n.dateEdition.toString(QStringLiteral("dd/MM/yyyy")) +
                                                      (n.etat == QLatin1String("VAL") ? L(" (Validé)") : L(" (A valider)"));
        auto* item = new QTreeWidgetItem(etab, {texte});
        item->setData(0, kIndex, static_cast<int>(i));
    }
    tvMaitre->expandAll();
    tvMaitre->setCurrentItem(racine);
    selectionner(avant.etablissementId, avant.bordereauId);
    actions();
}

void TfrmVisuRecouvrementDocuments::selectionner(const QString& etablissementId, std::int64_t bordereauId) {
    if (etablissementId.isEmpty()) return;
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const int i = (*it)->data(0, kIndex).toInt();
        if (i < 0) continue;
        const auto& n = noeuds_[static_cast<std::size_t>(i)];
        if (n.etablissementId == etablissementId && n.bordereauId == bordereauId) tvMaitre->setCurrentItem(*it);
    }
}

NoeudDocuments TfrmVisuRecouvrementDocuments::NoeudCourant() const {
    const QTreeWidgetItem* item = tvMaitre->currentItem();
    const int i = item ? item->data(0, kIndex).toInt() : -1;
    return i < 0 || i >= static_cast<int>(noeuds_.size()) ? NoeudDocuments{} : noeuds_[static_cast<std::size_t>(i)];
}

void TfrmVisuRecouvrementDocuments::actions() {
    const NoeudDocuments n = NoeudCourant();
    const bool rw = mode_ == fmReadWrite;
    btEditer->setEnabled(rw && n.etat == QLatin1String("ATT"));
    btValider->setEnabled(rw && n.etat == QLatin1String("AVA"));
    btReediter->setEnabled(rw && n.etat == QLatin1String("VAL"));
}

bool TfrmVisuRecouvrementDocuments::imprimer(const DonneesBordereau& d) {
    // The order forms and the slip go out together or not at all: one document, one answer.
    DocumentsRecouvrement docs = CreerDocumentsRecouvrement(d);
    if (apercu_) return apercu_(*docs.report, *docs.document);
    bool sorti = false;
    const auto c = connect(docs.report.get(), &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
    report::ui::previewWithFollower(*docs.report, docs.document, nullptr, {}, this);
    disconnect(c);
    return sorti;
}

bool TfrmVisuRecouvrementDocuments::Editer() {
    // Reached from a button: the access and the node are checked again.
    const NoeudDocuments n = NoeudCourant();
    if (mode_ != fmReadWrite || n.etat != QLatin1String("ATT")) return false;
    if (dm_.ExisteEditionAValider(n.etablissementId)) {
        MessageDlgQOR(main_.GetMessageTexte(430), mtWarning, mbOKOnly, 0);
        return false;
    }
    int refus = 0;
    std::optional<EditionBordereau> b;
    try {
        // Numbered inside the print's transaction: committed only when the document went out.
        b = dm_.Editer(n.etablissementId, [this](const EditionBordereau& e) {
                const auto d = dm_.LireBordereau(e.bordereauId);
                return d && imprimer(*d);
            }, &refus);
    } catch (const db::DbConflict&) {
        // Another workstation prints the same orders or one of them is being changed: rolled back.
        refus = 339;
    } catch (const db::DbDuplicateKey&) {
        refus = 339;  // the same slip number drawn at once elsewhere
    } catch (const EDBMAJDeadLock&) {
        refus = 339;
    } catch (const EDBKeyViolation&) {
        refus = 339;
    } catch (...) {
        // Anything else (the server, the print) is told as it is, and kept in the log.
        const QString texte = ExceptionText(std::current_exception());
        main_.Log('I', L("LEDRIN : Erreur lors de la construction de l'état des ordres de recouvrement : ") + texte,
                  QStringLiteral("TfrmVisuRecouvrementDocuments.ActionEditerExecute"));
        MessageDlgQOR(texte, mtError, mbOKOnly, 0);
    }
    if (refus) MessageDlgQOR(main_.GetMessageTexte(refus), mtWarning, mbOKOnly, 0);
    RafraichirArbre();
    return b.has_value();
}

bool TfrmVisuRecouvrementDocuments::Reediter() {
    const NoeudDocuments n = NoeudCourant();
    if (mode_ != fmReadWrite || n.etat != QLatin1String("VAL")) return false;
    main_.RafraichirInstantane();
    const auto d = dm_.LireBordereau(n.bordereauId);
    return d && imprimer(*d);
}

TfrmAssistRecouvRenumCreances::TfrmAssistRecouvRenumCreances(TdmRecouvrementDocuments& dm, std::int64_t bordereauId,
                                                             QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm), bordereauId_(bordereauId) {
    setObjectName(QStringLiteral("frmAssistRecouvRenumCreances"));
    setWindowTitle(QStringLiteral("Validation des recouvrements"));
    auto* p1 = new QWidget(pcReception);
    auto* l1 = new QVBoxLayout(p1);
    auto* texte = new QLabel(L("Cet assistant va vous guider pour valider les recouvrements édités. La validation "
                               "permet la génération de créances correspondantes."),
                             p1);
    texte->setWordWrap(true);
    l1->addWidget(texte);
    l1->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour les valider."), p1));
    l1->addStretch();
    pcReception->addTab(p1, QString());
    auto* p2 = new QWidget(pcReception);
    auto* l2 = new QVBoxLayout(p2);
    lbResultat = new QLabel(L("La validation est correctement effectuée."), p2);
    l2->addWidget(lbResultat);
    l2->addStretch();
    pcReception->addTab(p2, QString());
    {
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

void TfrmAssistRecouvRenumCreances::ChangementPage(int page) {
    SetHelpContext(page == 0 ? 10251 : 10252);
    btPrevious->setVisible(false);
}

void TfrmAssistRecouvRenumCreances::Executer() {
    // The data module validates in one transaction, rolled back when no order went through; the
    // wizard then stays where it is with the reason.
    try {
        valides_ = dm_.ValiderBordereau(bordereauId_);
    } catch (const db::DbConflict&) {
        // Another workstation holds the slip's orders or receivables: nothing validated.
        throw EQorError(dm_.Main().GetMessageTexte(329));
    } catch (const db::DbDuplicateKey&) {
        throw EQorError(dm_.Main().GetMessageTexte(328));
    }
    if (valides_ == 0) throw EQorError(dm_.Main().GetMessageTexte(236));
}

int TfrmVisuRecouvrementDocuments::Valider() {
    const NoeudDocuments n = NoeudCourant();
    // Reached from a button: the access is checked again.
    if (mode_ != fmReadWrite || n.etat != QLatin1String("AVA")) return 0;
    TfrmAssistRecouvRenumCreances assistant(dm_, n.bordereauId, this);
    if (assistant_)
        assistant_(assistant);
    else
        assistant.exec();
    RafraichirArbre();
    return assistant.Valides();
}

void RegisterRecoveryDocumentsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRecouvrementEdition"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        QStringList ids;
        if (EtablissementsAccessibles)
            for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
        TfrmVisuRecouvrementDocuments w(*dm, ContexteSession(), ids, mode);
        w.setWindowTitle(action.windowCaption.isEmpty() ? QStringLiteral("Documents des recouvrements") : action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::ledrin::recovery
