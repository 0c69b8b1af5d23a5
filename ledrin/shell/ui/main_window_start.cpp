/*
 * Starts a user's session step by step: connection, login, status panels, currency settings, then
 * the establishment choice; a null window means that one of these steps failed or was declined. A
 * session object owned by the form holds the establishment and currency objects that other code
 * reaches through global pointers, and it clears those pointers when the form goes. Callbacks
 * given to the form lead back to that session, to gather the menus' inputs and to change
 * establishment.
 */
#include "ledrin/shell/ui/main_window_start.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "framework/documentation.h"
#include "framework/extraction_writer.h"
#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/global_euro.h"
#include "framework/globals.h"
#include "framework/login.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/user.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/login_window.h"
#include "ledrin/shell/ui/main_form.h"
#include "platform/text/formats.h"

namespace qor::ledrin {

namespace {

// What the main window owns for the length of the session: the currency settings, the current
// establishment and the establishments the user may choose.
class Session : public QObject {
public:
    // The form is the QObject parent and deletes the session, which is why the raw form pointer
    // kept here and in the panel callback needs no release.
    Session(TMainForm* form, TdmMain& dm) : QObject(form), form_(form), dm_(dm),
          courant_([form](const QString& id) { form->SetPanelText(0, id); }) {
        EtablissementCourant = &courant_;
        EtablissementsAccessibles = &accessibles_;
        GlobalEuro = &euro_;
        // Extractions name the program and the establishment they come from.
        SetInternalName(currentProgram().name);
        // The global pointer is read at each call, so the provider follows it and yields an empty
        // string once it is null.
        SetCurrentEstablishmentProvider([] { return EtablissementCourant ? EtablissementCourant->ETABLISSEMENT_ID : QString(); });
    }
    // Each pointer is cleared only while it still designates this session's own member, so
    // pointers that another session has since set stay as they are.
    ~Session() override {
        if (EtablissementCourant == &courant_) EtablissementCourant = nullptr;
        if (EtablissementsAccessibles == &accessibles_) EtablissementsAccessibles = nullptr;
        if (GlobalEuro == &euro_) GlobalEuro = nullptr;
        SetCurrentEstablishmentProvider({});
        LibererUtilisateurCourant();
    }

    bool ChargerEuro() {
        euro_.SetConnection(&dm_.MyConnection());
        return euro_.Charger();
    }
    void Initialiser() { accessibles_.Initialize(); }

    // The establishment choice; false when no establishment is current afterwards.
    bool ChoisirEtablissement() {
        // Read before the dialog, since moving the user from one counter to the other needs both
        // the old and the new identifier.
        const QString ancien = courant_.ETABLISSEMENT_ID;
        // When the open windows do not all close, no choice is offered, and the result says
        // whether an establishment was already current.
        if (!form_->FermerFenetres()) return !ancien.isEmpty();
        if (TfrmSelectEtab::Afficher(form_) == mrOk) {
            if (UtilisateurCourant) UtilisateurCourant->ChargerDroits();
            form_->RafraichirMenus();
            ViderTablesNomenclature(dm_);
            ChangerCompteurUtilisateurs(dm_, ancien, courant_.ETABLISSEMENT_ID);
            form_->SetCaptionEtablissement(courant_.PATRONYME);
        }
        // Cancelling the dialog gives true when an establishment was already current, so a later
        // change can be abandoned without closing the program.
        return !courant_.ETABLISSEMENT_ID.isEmpty();
    }

    // Runs its queries again at every call, so the inputs follow the current establishment and the
    // data of the moment.
    MenuInputs Entrees() {
        accessibles_.Initialize();
        MainQueries q(dm_, &courant_);
        MenuInputs in;
        const QStringList refusees = UtilisateurCourant ? LignesMenuNonAccordees(UtilisateurCourant->ProfilId()) : QStringList();
        // The list is captured by value because the predicate outlives this method's locals.
        in.granted = [refusees](const QString& a) { return !refusees.contains(a, Qt::CaseInsensitive); };
        in.isAgency = courant_.EstAgence();
        in.typeStructure = courant_.TYPE_STRUCTURE;
        in.hasPatronymeAbrege = !courant_.PATRONYME_ABREGE.trimmed().isEmpty();
        in.paiementExAnt = QString(courant_.PAIEMENT_EX_ANT).trimmed();
        in.exerciceCourant = ExerciceCourant;
        in.codeMetropole = CodeMetropole;
        in.anneeExercice = AnneeExercice;
        in.dateTravail = DateTravail;
        in.arguments = QCoreApplication::arguments().mid(1);
        in.comptesMouvementesARefaire = q.ComptesMouvementesARefaire();
        in.typesStructureRenseignes = q.TypesStructureRenseignes();
        in.comptesAnnexesRenseignes = q.ComptesAnnexesRenseignes();
        in.trimestres = q.IsTrimestreRenseigne() ? 3 : 0;
        in.transfertEncaisActif = q.menuTransfertEncaisActif();
        in.existeExperimentateur = q.ExisteExperimentateur();
        in.prelevementPossible = q.PrelevementPossible();
        in.prelevementActif = q.ExisteEtabPrelevement();
        in.debiteursSansPrelevement = q.ExisteDebiteursSansPrelevement();
        in.telepaiementActif = q.ExisteEtabTelepaiement();
        in.convertisseurEuro = euro_.Active();
        in.opeBudAvecEtat = q.ExisteOpeBudAvecEtat();
        in.opeBudSansEtat = q.ExisteOpeBudSansEtat();
        // A failure of this query alone is logged and leaves the field at its initial value; an
        // exception from the other queries reaches the caller.
        try {
            in.passationNonValidee = q.ExistePassationNonValider();
        } catch (const std::exception& e) {
            dm_.GetLog(411, QString::fromUtf8(e.what()), QStringLiteral("AccesFonctionnalites"));
        }
        in.vureEnCours = q.isVureEnCours();
        in.creancesSRHAnnexe = in.isAgency ? q.ExisteCreancesSRHAnnexe() : 0;
        in.aucuneRepriseBilanEntree = q.AucuneRepriseBilanEntree();
        in.lecteurPdf = LecteurPdfPresent();
        in.documentExists = [](const QString& f) { return QFileInfo(DossierAide() + f).isFile(); };
        return in;
    }

private:
    TMainForm* form_;
    TdmMain& dm_;
    TEtablissement courant_;
    TEtablissements accessibles_;
    TGlobalEuro euro_;
};

}  // namespace

// Every failure after the connection asks the program to terminate before returning null; a failed
// connection just returns null.
std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    if (!dm.Connecter()) return nullptr;
    auto form = std::make_unique<TMainForm>();
    form->SetMonitorIndex(dm.MonitorIndex());

    QString nom = dm.LireDernierUtilisateur();
    QString motDePasse;
    if (TfrmConnexion::Demander(nom, motDePasse, form.get()) != mrOk || !UtilisateurCourant) {
        dm.RequestTerminate();
        return nullptr;
    }
    motDePasse.fill(QLatin1Char(' '));
    dm.InitFormatDate();
    dm.ServerLogClient().SetUser(nom);
    form->SetPanelText(1, formatDate(DateTravail, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt));
    form->SetPanelText(3, nom);
    form->SetPanelText(4, QStringLiteral("Exercice : %1").arg(AnneeExercice));
    dm.Log('U', currentProgram().logPrefix + QStringLiteral("Profil utilisateur = \"") + nom + QLatin1Char('"'), QString());

    // Any return below destroys the form and, through it, the session, which resets the global
    // pointers.
    auto* session = new Session(form.get(), dm);
    if (!session->ChargerEuro()) {
        dm.RequestTerminate();
        return nullptr;
    }
    session->Initialiser();
    // Set before the first establishment choice, because that choice refreshes the menus.
    form->SetMenuInputsProvider([session] { return session->Entrees(); });
    TMainForm* f = form.get();
    // The opener is registered on the class but holds raw pointers to this form and its session,
    // so it may run only while they exist.
    TMainForm::RegisterOpener(QStringLiteral("ActionSelectionnerEtablissement"),
                              [session, f](const ActionDef&, TFormMode) {
                                  if (!session->ChoisirEtablissement()) f->close();
                              });
    // The establishment is read on quitting, so the counter lowered is that of the last one
    // chosen.
    form->SetOnQuit([&dm] {
        if (!ExerciceCourant && EtablissementCourant)
            MajCompteurUtilisateurs(dm, EtablissementCourant->ETABLISSEMENT_ID, -1);
    });
    if (!session->ChoisirEtablissement()) {
        dm.RequestTerminate();
        return nullptr;
    }
    return form;
}

}  // namespace qor::ledrin
