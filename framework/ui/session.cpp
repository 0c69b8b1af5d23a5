/*
 * Holds the current establishment, the accessible ones and the year's currency settings as
 * members, and lends their addresses to program-wide pointers while the session lives. Choosing an
 * establishment drives the rest: windows close, rights are reloaded, menus and caption follow,
 * then a signal carries a fresh context to the listeners. Contexts given out keep a pointer to the
 * currency settings held here, so they must not be used once the session is gone.
 */
#include "framework/ui/session.h"

#include <QCoreApplication>
#include <QDate>
#include <QMenu>
#include <QFileInfo>
#include <QPointer>

#include "framework/documentation.h"
#include "framework/establishment_choice.h"
#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/login.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/state_queries.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"

namespace qor {

Session::Session(TMainForm& form, TdmMain& dm)
    : QObject(&form), form_(form), dm_(dm), courant_([&form](const QString& id) { form.SetPanelText(0, id); }) {
    // The globals borrow the members' addresses, so the session built last is the one their
    // readers see.
    qor::EtablissementCourant = &courant_;
    EtablissementsAccessibles = &accessibles_;
    GlobalEuro = &euro_;
    form.SetSession(this);
    // Extractions name the program and the establishment they come from.
    SetInternalName(currentProgram().name);
    SetCurrentEstablishmentProvider([] { return qor::EtablissementCourant ? qor::EtablissementCourant->ETABLISSEMENT_ID : QString(); });
    const QString action = form.Program().establishmentAction;
    if (!action.isEmpty()) {
        // The registry outlives a session: the opener holds a guarded pointer.
        QPointer<Session> self(this);
        TMainForm::RegisterOpener(action, [self](const ActionDef&, TFormMode) {
            if (self && !self->ChoisirEtablissement()) self->form_.close();
        });
    }
}

Session::~Session() {
    if (form_.CurrentSession() == this) form_.SetSession(nullptr);
    // Each pointer is cleared only while it still refers to this session; if a later session has
    // published its own, that one stays in place.
    if (qor::EtablissementCourant == &courant_) qor::EtablissementCourant = nullptr;
    if (EtablissementsAccessibles == &accessibles_) EtablissementsAccessibles = nullptr;
    if (GlobalEuro == &euro_) GlobalEuro = nullptr;
    SetCurrentEstablishmentProvider({});
    LibererUtilisateurCourant();
}

SessionContext Session::Context() const {
    // The year's settings and the user are the program's; the establishment and the currency settings
    // are this session's own.
    SessionContext c = CurrentSessionContext();
    c.etablissementId = courant_.ETABLISSEMENT_ID;
    c.agence = courant_.AGENCE_ID;
    c.typeStructure = courant_.TYPE_STRUCTURE;
    c.euro = &euro_;
    return c;
}

SessionContext ContexteSession() {
    if (const TMainForm* form = TMainForm::Instance())
        if (const Session* session = form->CurrentSession()) return session->Context();
    return CurrentSessionContext();
}

bool Session::ChargerEuro() {
    euro_.SetConnection(&dm_.MyConnection());
    return euro_.Charger();
}

void Session::Initialiser() { accessibles_.Initialize(); }

namespace {

// A function-local static is built on the first call, so a factory can be registered during
// another file's static initialisation, whatever the order.
Session::CalendrierFactory& calendrierFactory() {
    static Session::CalendrierFactory factory;
    return factory;
}

}  // namespace

void Session::SetCalendrierFactory(CalendrierFactory factory) { calendrierFactory() = std::move(factory); }

bool Session::ChoisirEtablissement() {
    const QString ancien = courant_.ETABLISSEMENT_ID;
    // On a change, a refusal to close the windows stops everything: the old establishment stays
    // current, so the answer is still true, where false would make the opener close the main form.
    // On the first choice this step is skipped.
    if (!ancien.isEmpty() && !form_.FermerFenetres()) return true;
    if (TfrmSelectEtab::Afficher(&form_) == mrOk) {
        if (UtilisateurCourant) UtilisateurCourant->ChargerDroits();
        if (courant_.ALERTE_PRELEV.trimmed() == QLatin1String("O") && calendrierFactory()) {
            const std::unique_ptr<CalendrierBDF> calendrier = calendrierFactory()(dm_);
            if (calendrier)
                AlerteEcheancesPrelevement(dm_, *calendrier, courant_, UtilisateurCourant && UtilisateurCourant->Special(),
                                           QDate::currentDate());
        }
        form_.RafraichirMenus();
        const QString passation = form_.Program().handoverMenu;
        // Tested after the refresh above, which may have changed whether this entry is enabled.
        if (QMenu* menu = passation.isEmpty() ? nullptr : form_.Menu(passation); menu && menu->isEnabled())
            MessageDlgQOR(QStringLiteral("Une passation de service est en cours !"), mtWarning, {mbYes}, 0);
        if (const auto& apres = form_.Program().afterEstablishmentChoice) apres(dm_);
    }
    // The first choice cancelled: the program ends.
    if (courant_.ETABLISSEMENT_ID.isEmpty()) return false;
    // Also reached when a change is cancelled: the counter then gets the same id twice and no
    // signal goes out. On the first choice the old id is empty.
    ChangerCompteurUtilisateurs(dm_, ancien, courant_.ETABLISSEMENT_ID);
    form_.OrdonnerBoutons();
    MajCaption();
    if (courant_.ETABLISSEMENT_ID != ancien) emit establishmentChanged(Context());
    return true;
}

void Session::MajCaption() {
    QString texte = courant_.PATRONYME;
    if (form_.Program().captionNamesCode) texte += QStringLiteral(" - ") + courant_.ETABLISSEMENT_ID;
    form_.SetCaptionEtablissement(texte);
}

void Session::RechargerEtablissement() {
    if (courant_.ETABLISSEMENT_ID.isEmpty()) return;
    courant_.Load(courant_.ETABLISSEMENT_ID);  // the status bar's panel with it
    MajCaption();
    form_.RafraichirMenus();
}

void RechargerEtablissementCourant() {
    if (TMainForm* form = TMainForm::Instance())
        if (Session* session = form->CurrentSession()) session->RechargerEtablissement();
}

MenuContext Session::MenuContextFor() {
    accessibles_.Initialize();
    MenuContext c;
    c.session = Context();
    // The profile's refusals, as ConstruireMenuProfil reads them (its log line when that fails).
    const QStringList refusees = UtilisateurCourant ? ConstruireMenuProfil() : QStringList();
    // An action is granted unless the list names it, letter case ignored. The list is a copy taken
    // now, so a later change in the profile needs a new context.
    c.granted = [refusees](const QString& a) { return !refusees.contains(a, Qt::CaseInsensitive); };
    TdmMain* dm = &dm_;
    const SessionContext session = c.session;
    // The query runs with the session values copied above, while the data module is only pointed
    // to and must outlive this context.
    c.state = [dm, session](const QString& query) { return AskStateQuery(query, *dm, session); };
    c.arguments = QCoreApplication::arguments().mid(1);
    c.pdfReader = LecteurPdfPresent();
    c.documentExists = [](const QString& f) { return QFileInfo(DossierAide() + f).isFile(); };
    return c;
}

}  // namespace qor
