/*
 * Lists the documents of one authorisation, prints the ticked ones and starts the transfer.
 * Choosing an establishment loads its régisseurs, choosing a régisseur sets the current
 * authorisation, and both end in Actualiser, which rebuilds the boxes, the states and the enabled
 * actions from the data module. Editer and TransfererHabilitation also finish with Actualiser, so
 * the screen follows what was stored. The boxes are keyed by document number, except that the
 * creation decisions share box 10 and creation_ remembers which one is meant.
 */
#include "ledrin/cash_office_rights/ui/documents_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/cash_office_rights/ui/habilreg_window.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::cash_office_rights {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The boxes in the order the documents print, with their captions.
const std::vector<std::pair<int, const char*>>& boites() {
    // This one list drives both the rows of the window and the order in which Editer collects the
    // documents, so moving an entry changes both.
    static const std::vector<std::pair<int, const char*>> b = {
        {10, "Arrêté de création"},           {30, "Nomination du régisseur "},
        {40, "Accréditation du régisseur "},  {50, "Arrêté de cautionnement "},
        {70, "Remise de service de mutation "}, {71, "Remise de service de fin de régie "},
        {80, "Certificat libératoire "},      {21, "Ouverture d'un compte Trésor"}};
    return b;
}

// Documents 10, 11 and 12 fall into the single box 10; another number is its own box, so 11 gives
// 10 and 30 gives 30.
int boite(int document) { return document >= 10 && document <= 12 ? 10 : document; }

// Without a list of accessible establishments the result is empty, and the window then has nothing
// to choose from.
std::vector<std::pair<QString, QString>> etablissementsUtilisateur() {
    std::vector<std::pair<QString, QString>> l;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) {
            const auto& e = EtablissementsAccessibles->Items(i);
            l.emplace_back(e.ETABLISSEMENT_ID, e.ETABLISSEMENT_ID + QStringLiteral(" - ") + e.PATRONYME);
        }
    return l;
}

}  // namespace

// The main data module is dereferenced here, so it must exist before this constructor runs;
// ShowCreate tests it first.
TfrmDocumentsVavuv::TfrmDocumentsVavuv(TFormMode mode, QWidget* parent)
    : TfrmDocumentsVavuv(*dmMain(), ContexteSession(), etablissementsUtilisateur(), mode, parent) {}

TfrmDocumentsVavuv::TfrmDocumentsVavuv(TdmMain& dm, const SessionContext& ctx,
                                       std::vector<std::pair<QString, QString>> etablissements, TFormMode mode, QWidget* parent)
    : MergingChildWindow(parent), main_(dm), ctx_(ctx), dm_(dm, ctx), mode_(mode) {
    setObjectName(QStringLiteral("frmDocumentsVavuv"));
    setWindowTitle(L("Documents d'habilitation"));
    SetHelpContext(740);
    auto* racine = new QVBoxLayout(this);
    auto* barre = new QMenuBar(this);
    racine->setMenuBar(barre);
    auto* regie = new QGroupBox(L("Régie"), this);
    auto* gr = new QGridLayout(regie);
    CbEtab = new QComboBox(regie);
    CbRegisseur = new QComboBox(regie);
    EdObjet = new QLineEdit(regie);
    EdType = new QLineEdit(regie);
    for (QLineEdit* e : {EdObjet, EdType}) e->setEnabled(false);
    gr->addWidget(new QLabel(QStringLiteral("Etablissement"), regie), 0, 0);
    gr->addWidget(CbEtab, 0, 1);
    gr->addWidget(new QLabel(L("Régisseur"), regie), 1, 0);
    gr->addWidget(CbRegisseur, 1, 1);
    gr->addWidget(new QLabel(QStringLiteral("Objet"), regie), 2, 0);
    gr->addWidget(EdObjet, 2, 1);
    gr->addWidget(new QLabel(QStringLiteral("Type"), regie), 3, 0);
    gr->addWidget(EdType, 3, 1);
    racine->addWidget(regie);
    auto* documents = new QGroupBox(QStringLiteral("Documents"), this);
    auto* gd = new QGridLayout(documents);
    gd->addWidget(new QLabel(QStringLiteral("Etat"), documents), 0, 1);
    // Row 0 holds the heading of the state column, so the documents start at row 1.
    int ligne = 1;
    for (const auto& [n, texte] : boites()) {
        auto* c = new QCheckBox(L(texte), documents);
        auto* e = new QLineEdit(documents);
        e->setEnabled(false);
        Cases[n] = c;
        Etats[n] = e;
        gd->addWidget(c, ligne, 0);
        gd->addWidget(e, ligne++, 1);
        // The handler uses ActionEditer, which is created further down; no box may be toggled
        // before that point.
        connect(c, &QCheckBox::toggled, this, [this](bool) { activerEditer(); });
    }
    racine->addWidget(documents);
    // The window takes the whole area: its rows keep their own height, the space left stays below.
    racine->addStretch();
    ActionEditer = NewWindowAction(this, actions_, QStringLiteral("ActionEditer"), L("&Editer..."),
                                   QStringLiteral("Editer| Edition des documents"));
    ActionEditer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    ActionTransfertHabilitation = NewWindowAction(this, actions_, QStringLiteral("ActionTransfertHabilitation"),
                                                  L("&Transférer habilitation"),
                                                  L("Transférer habilitation| Transfert des fichiers"));
    ActionActualiser = NewWindowAction(this, actions_, QStringLiteral("ActionActualiser"), L("&Actualiser..."),
                                       L("Actualiser|Actualiser les données"));
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // The same action list feeds the menu, the context menu of the documents group and
    // ToolBarActions, so enabling or disabling an action shows in each of them.
    barre->addMenu(L("&Documents régie"))->addActions(actions_);
    documents->addActions(actions_);
    documents->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionTransfertHabilitation, &QAction::triggered, this, guarded([this] { TransfererHabilitation(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    for (const auto& [id, texte] : etablissements) CbEtab->addItem(texte, id);
    CbEtab->setCurrentIndex(CbEtab->count() ? 0 : -1);
    // The handlers are connected after the list is filled and its first line selected, so that
    // filling does not trigger them. The first load therefore has to be called explicitly below.
    connect(CbEtab, &QComboBox::currentIndexChanged, this, guarded([this](int) { ChoisirEtablissement(); }));
    connect(CbRegisseur, &QComboBox::currentIndexChanged, this, guarded([this](int) { ChoisirRegisseur(); }));
    // The establishment shown first has its régisseurs listed at once, as a chosen one would.
    ChoisirEtablissement();
}

TfrmDocumentsVavuv* TfrmDocumentsVavuv::ShowCreate(const QString& caption, TFormMode mode) {
    // An open window is handed back to the host instead of creating a second one. Without a host
    // or a main data module nothing is created and the result is null.
    if (auto* w = FindChildWindow<TfrmDocumentsVavuv>()) {
        if (ChildWindowHost* host = CurrentChildWindowHost()) host->ShowChild(w);
        return w;
    }
    ChildWindowHost* host = CurrentChildWindowHost();
    if (!host || !dmMain()) return nullptr;
    TfrmDocumentsVavuv* w = nullptr;
    try {
        w = new TfrmDocumentsVavuv(mode);
    } catch (const std::exception& e) {
        dmMain()->Log('E', L("LEDR : Impossible d'ouvrir la fenêtre de visualisation.") + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmDocumentsVavuv.ShowCreate"));
        throw;
    }
    if (!caption.isEmpty()) w->setWindowTitle(caption);
    host->AddChild(w);
    return w;
}

QList<QAction*> TfrmDocumentsVavuv::ToolBarActions() const { return actions_; }

// A replacement set through SetAvertissement receives the text alone; the kind of message matters
// only to the message box.
void TfrmDocumentsVavuv::avertir(const QString& texte, TMsgDlgType genre) {
    if (avertir_) avertir_(texte);
    else MessageDlgQOR(texte, genre, mbOKOnly, 0);
}

void TfrmDocumentsVavuv::ChoisirEtablissement() {
    const QString e = CbEtab->currentIndex() >= 0 ? CbEtab->currentData().toString() : QString();
    // Selecting the same establishment again does nothing, which keeps the current régisseur.
    // Actualiser clears etablissement_ beforehand when it needs to get past this test.
    if (e == etablissement_) return;
    etablissement_ = e;
    {
        // A combo box selects its first item when it is filled from empty, which would run
        // ChoisirRegisseur on a régisseur nobody chose. Signals stay blocked until the selection
        // is set back to none.
        const QSignalBlocker bloque(CbRegisseur);
        CbRegisseur->clear();
        regisseurs_ = e.isEmpty() ? std::vector<LigneRegisseur>{} : dm_.Regisseurs(e);
        for (const auto& r : regisseurs_) CbRegisseur->addItem(r.nom);
        CbRegisseur->setCurrentIndex(-1);
    }
    // The previous authorisation belongs to the other establishment; with 0, Actualiser loads
    // nothing and empties the fields.
    habilitation_ = 0;
    Actualiser();
}

void TfrmDocumentsVavuv::ChoisirRegisseur() {
    const int i = CbRegisseur->currentIndex();
    // The position in the combo box is the index in regisseurs_, as both are filled in the same
    // order; two régisseurs with the same name thus stay distinct. An index of -1 means no
    // selection and leaves the current authorisation alone.
    if (i < 0 || i >= static_cast<int>(regisseurs_.size())) return;
    habilitation_ = regisseurs_[static_cast<std::size_t>(i)].habilitationId;
    Actualiser();
}

// Starts from an empty state and loads the heading before the requests, so an authorisation
// without a heading shows no document.
void TfrmDocumentsVavuv::Actualiser() {
    demandes_.clear();
    creation_ = 0;
    std::optional<EnteteDocuments> entete;
    if (habilitation_ > 0) entete = dm_.Entete(habilitation_, etablissement_);
    if (entete) demandes_ = dm_.Demandes(habilitation_);
    // An authorisation without any document shows nothing.
    if (demandes_.empty()) entete.reset();
    EdObjet->setText(entete ? entete->objet : QString());
    EdType->setText(entete ? entete->libelleType : QString());
    for (auto& [n, c] : Cases) {
        // Changing a box would run activerEditer for each row; with signals blocked, it is called
        // once after all the boxes are settled.
        const QSignalBlocker bloque(c);
        c->setChecked(false);
        c->setEnabled(false);
        Etats[n]->clear();
    }
    for (const auto& d : demandes_) {
        const int b = boite(d.document);
        if (!Cases.count(b)) continue;
        if (b == 10) creation_ = d.document;  // the last creation decision in number order prints
        QCheckBox* c = Cases[b];
        const QSignalBlocker bloque(c);
        // Several requests can land in one box, such as 10 and 12, so the box is reset each time
        // and the last request alone decides how it looks.
        c->setChecked(false);
        c->setEnabled(false);
        // State A is proposed already ticked, but only in read-write mode. State E can be ticked
        // to print again and is never ticked by default. A box in another state stays disabled.
        if (d.etat == QLatin1String("A") && mode_ == fmReadWrite) {
            c->setEnabled(true);
            c->setChecked(true);
        } else if (d.etat == QLatin1String("E")) {
            c->setEnabled(true);
        }
        QString libelle = dm_.LibelleEtat(d.etat);
        // For state R in SEPA mode, the first "RIB" in the caption is replaced by "I.B.A.N."; a
        // caption without it is left as it is.
        if (d.etat == QLatin1String("R") && ModeSEPA) {
            const int p = libelle.indexOf(QStringLiteral("RIB"));
            if (p >= 0) libelle.replace(p, 3, QStringLiteral("I.B.A.N."));
        }
        Etats[b]->setText(libelle);
    }
    activerEditer();
    // A closed authorisation is shown even when incomplete; the refusal concerns only those still
    // open.
    if (entete && !entete->cloturee && !entete->complete) {
        ActionEditer->setEnabled(false);
        ActionTransfertHabilitation->setEnabled(false);
        avertir(L("Vous devez vérifier la saisie de cette régie car des informations sont manquantes."));
        // The list comes back without a selection: nothing incomplete stays shown.
        etablissement_.clear();
        // This calls Actualiser again, but with habilitation_ set to 0 there is no heading, so the
        // nested call cannot come back here. The return then leaves the screen as the nested call
        // set it.
        ChoisirEtablissement();
        return;
    }
    activerTransfert();
}

void TfrmDocumentsVavuv::activerEditer() {
    bool coche = false;
    for (const auto& [n, c] : Cases) coche = coche || c->isChecked();
    ActionEditer->setEnabled(coche);
}

void TfrmDocumentsVavuv::activerTransfert() {
    // An empty list must be excluded here, since the loop below would leave it accepted. With
    // states E, E and A the transfer stays disabled.
    bool tous = mode_ == fmReadWrite && !demandes_.empty();
    for (const auto& d : demandes_) tous = tous && d.etat == QLatin1String("E");
    ActionTransfertHabilitation->setEnabled(tous);
}

// Collects the ticked documents, shows the report and marks them printed if it went out. The
// result stays 0 when nothing was printed or when marking failed.
int TfrmDocumentsVavuv::Editer() {
    if (habilitation_ <= 0) return 0;
    std::vector<int> notes;
    for (const auto& [n, texte] : boites()) {
        QCheckBox* c = Cases[n];
        if (!c->isChecked() || !c->isEnabled()) continue;
        if (n == 10) {
            // The annex the decision refers to is the authorisation sheet, printed from the list.
            avertir(main_.GetMessageTexte(388), mtInformation);
            // The real number of the decision is collected, not the box number: if creation_ is
            // 12, document 12 is printed and marked, not 10.
            if (creation_) notes.push_back(creation_);
        } else {
            notes.push_back(n);
        }
    }
    int marques = 0;
    if (!notes.empty()) {
        try {
            const DonneesDocuments d = dm_.Donnees(habilitation_);
            const auto sections = SectionsDocuments(d, notes, ctx_.dateTravail, ModeSEPA, CodeMetropole);
            auto rapport = RapportDocuments(d, sections);
            bool sorti = false;
            if (apercu_) {
                const auto doc = rapport->render();
                sorti = apercu_(*rapport, *doc);
            } else {
                // The signal is the only thing that sets sorti, so closing the preview leaves it
                // false. The lambda holds a reference to this local variable, hence the
                // disconnection as soon as the dialog returns.
                const auto c = connect(rapport.get(), &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
                report::ui::PreviewDialog apercu(*rapport, rapport->render(), this);
                apercu.setWindowTitle(rapport->title());
                apercu.showMaximized();
                apercu.exec();
                disconnect(c);
            }
            // Only a print that went out whole makes its documents printed.
            if (sorti) {
                // A failure to mark is caught on its own because the paper is already out: the
                // user gets message 249 here instead of the printing error 297.
                try {
                    marques = dm_.MarquerImprimes(habilitation_, notes);
                } catch (const std::exception&) {
                    avertir(main_.GetMessageTexte(249));
                }
            }
        } catch (const std::exception& e) {
            // Nothing was marked printed; the cause goes to the log.
            main_.Log('W', L("LEDR : Erreur lors de l'impression.") + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmDocumentsVavuv.Editer"));
            avertir(main_.GetMessageTexte(297), mtError);
        }
    }
    Actualiser();
    return marques;
}

bool TfrmDocumentsVavuv::TransfererHabilitation() {
    // The conditions are tested again through the data module, as the states on screen may be
    // older than the stored ones. True means the sending step was run, whatever its own result.
    if (mode_ != fmReadWrite || habilitation_ <= 0 || !dm_.ToutImprime(habilitation_)) return false;
    if (transfert_) transfert_(habilitation_);
    else TfrmTransfertHR::Envoyer(main_, ctx_, habilitation_, this);
    Actualiser();
    return true;
}

void RegisterDocumentsWindow() {
    // An action opened with mode fmNone creates no window; an action without a caption of its own
    // gets the default title.
    TMainForm::RegisterOpener(QStringLiteral("ActionDocumentsVavuv"), [](const ActionDef& action, TFormMode mode) {
        if (mode == fmNone) return;
        TfrmDocumentsVavuv::ShowCreate(action.windowCaption.isEmpty() ? L("Documents d'habilitation") : action.windowCaption,
                                       mode);
    });
}

}  // namespace qor::ledrin::cash_office_rights
