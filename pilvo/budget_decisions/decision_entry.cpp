/*
 * Drives the entry of a DBM or an authorising-officer decision at three levels: the session, one
 * operation and one line of it. The session takes a flag that keeps other users out, then opens a
 * transaction per operation, which ends in ValiderOperation or AnnulerOperation. Within it the
 * operation row is created on demand, and a line is prepared in the panel, checked, then written
 * under a savepoint, so a refused line costs only itself. The three levels share the session's
 * model and its lists of domains and activities created on the way, which are inserted again when
 * the operation's transaction is lost.
 */
#include "pilvo/budget_decisions/decision_entry.h"

#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "pilvo/shell/establishment.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::budget_decisions {

namespace {

// Savepoint name shared by the deletion and the saving of a line; both work inside the transaction
// opened by CommencerOperation, so undoing one line keeps the operation's earlier ones.
const QString kPointLigne = QStringLiteral("LIGNE_DBM");

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

bool oui(const QString& texte) { return MessageDlgQOR(texte, mtConfirmation, mbYesNo, 0) == mrYes; }

// The typed text of a combo: its code (before the first no-break hyphen) and its label.
void decouper(const QString& texte, QString& code, QString& libelle) {
    // Text without a separator is taken whole as the code and gives an empty label. The label
    // starts three characters after the start of the separator: found at index 4, the code is
    // characters 0 to 3 and the label starts at 7. A change of the separator's length must be
    // carried over here.
    const int i = static_cast<int>(texte.indexOf(TDBPanelImputation::Separateur()));
    code = (i < 0 ? texte : texte.left(i)).trimmed();
    libelle = i < 0 ? QString() : texte.mid(i + 3).trimmed();
}

}  // namespace

// ---- TdmSaisieDBM ----

TdmSaisieDBM::TdmSaisieDBM(TdmMain& dm, const SessionContext& session, int nature)
    : dm_(dm), session_(session), nature_(nature), modele_(dm, session), references_(dm, session) {
    modele_.SetNature(nature);
}

// The order matters: the pending operation is dropped first, because LibererFlag opens a
// transaction of its own on the same data module and its commit must not meet the unfinished one.
TdmSaisieDBM::~TdmSaisieDBM() {
    transaction_.reset();
    if (flag_) LibererFlag();
}

QString TdmSaisieDBM::NomNature() const {
    return nature_ == 0 ? QStringLiteral("Décisions de l'ordonnateur") : QStringLiteral("DBM");
}

QString TdmSaisieDBM::TexteFlagOccupe() const {
    return nature_ == 0 ? QStringLiteral("Utilisateur déjà connecté en Décision de l'ordonnateur")
                        : QStringLiteral("Utilisateur déjà connecté en DBM");
}

// The flag is committed at once in a short transaction, so that other sessions see it before the
// entry starts. The inner block ends the guard before the warning, which keeps no transaction open
// while the user reads the message.
bool TdmSaisieDBM::PrendreFlag() {
    {
        TransactionGuard g(dm_);
        if (dm_.PoserFlag(session_.etablissementId, LettreFlag())) {
            g.Commit();
            flag_ = true;
            return true;
        }
    }
    avertir(QStringLiteral("Saisie de %1 impossible !\r\nAutre(s) utilisateur(s) connecté(s) en saisie/gestion de %1.")
                .arg(NomNature()));
    return false;
}

// Makes two attempts, each with a fresh guard. flag_ falls only after a successful commit, so
// after two failures it stays set and the destructor tries again.
bool TdmSaisieDBM::LibererFlag() {
    for (int essai = 0; essai < 2; ++essai) {
        try {
            TransactionGuard g(dm_);
            dm_.LibererFlag(session_.etablissementId, LettreFlag());
            g.Commit();
            flag_ = false;
            return true;
        } catch (const std::exception&) {
            // tried once more below
        }
    }
    avertir(QStringLiteral("Une erreur est survenue lors de la mise à jour du flag %1\r\nUtilisez l'outil "
                           "d'administration QOR pour initialiser le flag.")
                .arg(NomNature()));
    return false;
}

void TdmSaisieDBM::CommencerOperation() {
    // The old guard must go before the new one is built: make_unique alone would open the second
    // transaction while the first was still alive, since the assignment destroys the old guard
    // last.
    transaction_.reset();
    DomainesCrees.clear();
    ActivitesCrees.clear();
    transaction_ = std::make_unique<TransactionGuard>(dm_);
}

// Returns false when no operation is open. On a failed commit the guard is dropped before anything
// else, because RecreerObjetsCrees needs a transaction of its own; the two lists are cleared only
// on success, as the failure path still reads them.
bool TdmSaisieDBM::ValiderOperation() {
    if (!transaction_) return false;
    try {
        transaction_->Commit();
        transaction_.reset();
        DomainesCrees.clear();
        ActivitesCrees.clear();
        return true;
    } catch (const std::exception& e) {
        transaction_.reset();
        dm_.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                         QStringLiteral("TfrmVisuDBM.Add"));
        avertir(EchecEnClair(dm_, std::current_exception(), QStringLiteral("L'opération n'a pu être enregistrée.")));
        RecreerObjetsCrees();
        return false;
    }
}

// Dropping the transaction also takes away the domains and activities the user had agreed to
// create during the entry; they are then inserted again on their own, so that cancelling an
// operation loses only the operation.
void TdmSaisieDBM::AnnulerOperation() {
    transaction_.reset();
    RecreerObjetsCrees();
}

// Must run once the operation's transaction has ended. It reuses the recorded ids, codes and
// labels, in one transaction: either the whole set is stored or none of it. After a failure the
// lists stay filled until the next CommencerOperation clears them; with both lists empty it opens
// no transaction.
bool TdmSaisieDBM::RecreerObjetsCrees() {
    if (DomainesCrees.empty() && ActivitesCrees.empty()) return true;
    try {
        TransactionGuard g(dm_);
        for (const auto& d : DomainesCrees) references_.CreerDomaine(d.id, d.code, d.libelle, d.predefini);
        for (const auto& a : ActivitesCrees)
            references_.CreerActivite(a.id, a.code, a.libelle, a.subdivision, a.predefini, QString());
        g.Commit();
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgError(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                          QStringLiteral("TfrmVisuDBM.RecreerObjetsCrees"));
        avertir(EchecEnClair(dm_, std::current_exception(),
                             QStringLiteral("Les domaines et activités créés pendant la saisie de l'opération n'ont pu "
                                            "être enregistrés.")));
        return false;
    }
    DomainesCrees.clear();
    ActivitesCrees.clear();
    return true;
}

// Runs in its own transaction, not the one of CommencerOperation. An exception destroys the
// uncommitted guard before the handler starts, so the log and the message come after the rollback.
bool TdmSaisieDBM::SupprimerOperation(std::int64_t operationId) {
    try {
        TransactionGuard g(dm_);
        modele_.SupprimerOperation(operationId);
        g.Commit();
        return true;
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                         QStringLiteral("TfrmVisuDBM.Delete"));
        avertir(EchecEnClair(dm_, std::current_exception(), QStringLiteral("L'opération n'a pu être supprimée.")));
        return false;
    }
}

// The reminder about purchases appears only if the model holds something and the establishment has
// the epcp mark.
void TdmSaisieDBM::Fermeture() {
    if (!modele_.EstVide()) {
        const auto e = ChargerEtablissement(dm_.MyConnection(), session_.etablissementId);
        if (e && e->epcp)
            MessageDlgQOR(QStringLiteral("Vous devez vérifier l'éventuel impact de toute saisie de %1 sur l'état "
                                         "prévisionnel des achats (EPA).")
                              .arg(NomNature()),
                          mtWarning, mbOKOnly, 0);
    }
    // An id of -1 means not known yet; an id already held is not looked up again, and MainServices
    // is built only if one of the two is lacking.
    if (IdActivite0CINT == -1 || IdCompte7588 == -1) {
        MainServices services(dm_, session_);
        if (IdActivite0CINT == -1) IdActivite0CINT = services.GetActivite0CINT();
        if (IdCompte7588 == -1) IdCompte7588 = services.GetCompte7588();
    }
}

// Compares the displayed operation with its present state before the caller acts on it. False
// means stop: it was deleted, or it was modified and the user declined the new values. On
// acceptance the list is reopened with the caller's filter and order, so the work goes on with
// fresh rows.
bool TdmSaisieDBM::VerifierOperation(std::int64_t operationId, const QString& numero, int filtre, int ordre) {
    const EtatLigne etat = modele_.InfoOperation(modele_.tqOperations, operationId);
    const QString nom = nature_ == 0 ? QStringLiteral("décision de l'ordonnateur") : QStringLiteral("DBM");
    if (etat == EtatLigne::Supprimee) {
        avertir(QStringLiteral("La %1 n°%2 a été supprimée par un autre utilisateur.").arg(nom, numero));
        return false;
    }
    if (etat == EtatLigne::Modifiee) {
        if (!oui(QStringLiteral("La %1 n°%2 a été modifiée par un autre utilisateur.\r\nVoulez-vous éditer les nouvelles "
                                "valeurs ?")
                     .arg(nom, numero)))
            return false;
        modele_.OuvrirOperations(filtre, ordre, false);
    }
    return true;
}

// ---- TSaisieOperationDBM ----

TSaisieOperationDBM::TSaisieOperationDBM(TdmSaisieDBM& session, int mode, std::int64_t operationId)
    : session_(session), mode_(mode), operationId_(operationId) {}

// Only a code whose RecetteDepense is O leaves the side to the user: choice 2 gives R, other
// choices give D. For other codes the empty text is what RafraichirLignes passes to the two lists.
QString TSaisieOperationDBM::LettreChoix() const {
    if (!code_ || code_->RecetteDepense != QLatin1Char('O')) return QString();
    return choix_ == 2 ? QStringLiteral("R") : QStringLiteral("D");
}

// Creates the operation row when it is first needed, as lines refer to its id. Later calls find
// operationId_ set and return true without a second insert. The user's choice is passed on only
// for code O, and 0 otherwise.
bool TSaisieOperationDBM::PreparerAjout() {
    if (!code_) return false;
    if (operationId_ != -1) return true;
    try {
        const TOperationCreee op = session_.Modele().InsereOperation(
            code_->CodeOperationID, code_->RecetteDepense == QLatin1Char('O') ? choix_ : 0, Reference, InscriptionOffice,
            session_.Nature() == 0);
        operationId_ = op.id;
        numero_ = op.numero;
        return true;
    } catch (const EOperationConcurrente& e) {
        avertir(e.Message());
    } catch (const db::DbConflict&) {
        throw;  // the operation's transaction is lost: the entry window rolls back and tells it
    } catch (const db::DbError& e) {
        session_.Main().ServerLogClient().AddMsgError(QStringLiteral("PILVO : ") + e.text(),
                                                      QStringLiteral("TfrmDetailDBM.ActionAjouterExecute"));
        avertir(EchecEnClair(session_.Main(), std::current_exception(), QStringLiteral("L'opération n'a pu être créée.")));
    }
    return false;
}

void TSaisieOperationDBM::RafraichirLignes() {
    session_.Modele().RafraichirEmettrices(operationId_, LettreChoix());
    session_.Modele().RafraichirReceptrices(operationId_, LettreChoix());
}

// Deletes the current row of the emitting list for direction 0, of the receiving list otherwise; a
// closed or empty list is left alone. The number and the imputation are read first because the
// steps below depend on them after the line is gone.
void TSaisieOperationDBM::SupprimerLigne(int direction) {
    TDBMSaisie& m = session_.Modele();
    db::Query& liste = direction == 0 ? m.tqEmettrices : m.tqReceptrices;
    if (!liste.Active() || liste.IsEmpty()) return;
    const int numero = liste.FieldByName("NUMERO").AsInteger();
    const std::int64_t imputation = liste.FieldByName("IMPUTATION_ID").AsLargeInt();
    db::Connection& c = session_.Main().MyConnection();
    c.Execute(QStringLiteral("SAVEPOINT ") + kPointLigne);
    try {
        m.SupprimerLigne(operationId_, imputation);
        m.DecalerLignes(operationId_, numero + 1, -1);
        m.SupprimerImputation(imputation);
        c.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kPointLigne);
    } catch (...) {
        try {
            c.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPointLigne);
        } catch (...) {
            // the whole transaction is gone: the error below tells the entry window
        }
        // The inner handler has ended by now, so this passes on the error of the deletion and not
        // one raised by the rollback.
        throw;
    }
    RafraichirLignes();
}

bool TSaisieOperationDBM::OKActif() {
    if (!code_ || operationId_ == -1) return false;
    const Currency e = session_.Modele().TotalEmetteur(operationId_);
    const Currency r = session_.Modele().TotalRecepteur(operationId_);
    const bool lignesE = session_.Modele().GetMaxNumeroLigne(operationId_, 0) > 0;
    const bool lignesR = session_.Modele().GetMaxNumeroLigne(operationId_, 1) > 0;
    if (code_->Emettrice && !lignesE) return false;
    if (code_->Receptrice && !lignesR) return false;
    if (code_->Emettrice && code_->Receptrice)
        return ArrondirMontant(session_.Session().nbDecimales, e) == ArrondirMontant(session_.Session().nbDecimales, r);
    return true;
}

// A reference made only of spaces is refused in every mode. Modes 0 and 1 then store it trimmed
// and return the outcome of that update; other modes write nothing.
bool TSaisieOperationDBM::Valider() {
    if (Reference.trimmed().isEmpty()) {
        avertir(QStringLiteral("La saisie de la référence est obligatoire."));
        return false;
    }
    if (mode_ == 0 || mode_ == 1) return session_.Modele().ModifierReference(operationId_, Reference.trimmed());
    return true;
}

// ---- TSaisieLigneDBM ----

TSaisieLigneDBM::TSaisieLigneDBM(TdmSaisieDBM& session, TDBPanelImputationDBM& panel, const TCodeOperation& code,
                                 int mode, TDBMLigne& ligne, bool zeroAccepte)
    : session_(session), modele_(session.Modele()), panel_(panel), code_(code), mode_(mode), ligne_(ligne),
      zeroAccepte_(zeroAccepte) {}

QString TSaisieLigneDBM::Titre() const {
    const QString sens = emission() ? QStringLiteral("émettrice") : QStringLiteral("réceptrice");
    const QString action = mode_ == 0 ? QStringLiteral("Création") : mode_ == 1 ? QStringLiteral("Modification")
                                                                                 : QStringLiteral("Visualisation");
    if (session_.Nature() == 0) return action + QStringLiteral(" d'une ligne ") + sens + QStringLiteral(" de décision de l'ordonnateur");
    return action + QStringLiteral(" d'une ligne ") + sens + QStringLiteral(" de DBM de type ") +
           QString::number(code_.CodeOperationID);
}

void TSaisieLigneDBM::Preparer() {
    const std::int64_t op = ligne_.operationId;
    if (mode_ == 0)
        ligne_.numero = 1 + (emission() ? modele_.GetMaxNumeroLigne(op, 0) : modele_.GetMaxNumeroLigne(op, -1));
    const TListeServices emetteurs = ServicesDuTexte(modele_.ServicesLignes(op, 0));
    const TListeServices recepteurs = ServicesDuTexte(modele_.ServicesLignes(op, 1));
    // The counterpart: none without lines or when the only line is the one being changed; else the
    // current emitting line, or the current receiving one when there is no emitting line.
    const int nbLignes = op == -1 ? 0 : modele_.GetMaxNumeroLigne(op, -1);
    // Not the member mode_: here 0 means no counterpart, 1 one taken from the receiving list and 2
    // one taken from the emitting list.
    int mode = 0;
    std::int64_t service = -1;
    db::Query& e = modele_.tqEmettrices;
    db::Query& r = modele_.tqReceptrices;
    const int total = (e.Active() ? e.RecordCount() : 0) + (r.Active() ? r.RecordCount() : 0);
    if (nbLignes > 0 && !(mode_ != 0 && total <= 1)) {
        if (e.Active() && !e.IsEmpty()) {
            mode = 2;
            service = e.FieldByName("SERVICE_ID").AsLargeInt();
        } else if (r.Active() && !r.IsEmpty()) {
            mode = 1;
            service = r.FieldByName("SERVICE_ID").AsLargeInt();
        }
    }
    // The domain and activity come from the current emitting line even when there is no
    // counterpart; a null column becomes -1.
    std::int64_t domaine = -1, activite = -1;
    if (e.Active() && !e.IsEmpty()) {
        domaine = e.FieldByName("DOMAINE_ID").IsNull() ? -1 : e.FieldByName("DOMAINE_ID").AsLargeInt();
        activite = e.FieldByName("ACTIVITE_ID").IsNull() ? -1 : e.FieldByName("ACTIVITE_ID").AsLargeInt();
    }
    serviceContrepartie_ = service;
    recepteurs_ = recepteurs;
    panel_.Restriction_Service_ID = session_.RestrictionServiceId;
    panel_.Restriction_Domaine_ID = session_.RestrictionDomaineId;
    panel_.Restriction_Activite_ID = session_.RestrictionActiviteId;
    const TPanelSide side = ligne_.recetteDepense == 1   ? TPanelSide::tdsDepenses
                            : ligne_.recetteDepense == 2 ? TPanelSide::tdsRecettes
                                                         : TPanelSide::tdsNone;
    panel_.Initialiser(session_.Session().etablissementId, &code_,
                       emission() ? TPanelLineSide::tdsEmission : TPanelLineSide::tdsReception, side, op, ligne_.numero, mode,
                       service, domaine, activite, mode == 0 ? TListeServices{} : emetteurs,
                       mode == 0 ? TListeServices{} : recepteurs);
    if (mode_ == 1 || mode_ == 2) {
        // Kept before the user changes the fields: controlerDisponible gives this amount back, the
        // duplicate check ignores this imputation, and enregistrer uses it to delete the line
        // being replaced.
        ancienMontant_ = ligne_.montant;
        ancienneImputation_ = ligne_.imputationId;
        afficherLigne();
        // The line's own effect does not count against itself.
        const bool ajoute = !emission() || code_.EmetteurPlus;
        // With a panel amount of 500 and a line of 120, a receiving line, or an emitting one under
        // EmetteurPlus, leaves 380, while another emitting line gives 620.
        panel_.SetMontant(ajoute ? panel_.Montant() - ligne_.montant : panel_.Montant() + ligne_.montant);
    }
}

// Goes from service to domain, activity and account, refilling each list after the choice above it
// and before setting its own id. An id of -1 sets nothing, and a hidden account box is not filled.
void TSaisieLigneDBM::afficherLigne() {
    panel_.Service.SetID(QString::number(ligne_.serviceId));
    panel_.RemplirDomaines();
    if (ligne_.domaineId != -1) panel_.Domaine.SetID(QString::number(ligne_.domaineId));
    panel_.RemplirActivites();
    if (ligne_.activiteId != -1) panel_.Activite.SetID(QString::number(ligne_.activiteId));
    if (panel_.Compte.Visible) {
        panel_.RemplirComptes();
        if (ligne_.compteId != -1) panel_.Compte.SetID(QString::number(ligne_.compteId));
    }
}

bool TSaisieLigneDBM::Suivante() {
    if (!ligne_.Suivante()) return false;
    panel_.NumeroLigne = ligne_.numero;
    afficherLigne();
    return true;
}

// Same downward order as afficherLigne, except that -1 is set as an empty id instead of being
// skipped, so a level the budget line lacks does not keep an earlier choice.
void TSaisieLigneDBM::ChoisirLigneBudget(std::int64_t service, std::int64_t domaine, std::int64_t activite,
                                         std::int64_t compte) {
    panel_.Service.SetID(QString::number(service));
    panel_.RemplirDomaines();
    panel_.Domaine.SetID(domaine == -1 ? QString() : QString::number(domaine));
    panel_.RemplirActivites();
    panel_.Activite.SetID(activite == -1 ? QString() : QString::number(activite));
    if (panel_.Compte.Visible) {
        panel_.RemplirComptes();
        panel_.Compte.SetID(compte == -1 ? QString() : QString::number(compte));
    }
}

void TSaisieLigneDBM::vider(TPanelComboBox& combo) {
    combo.SetItemIndex(-1);
    combo.SetText(QString());
}

// Only the code part is compared, without regard to case, and the first match is selected: typing
// ab1 picks the entry coded AB1 whatever label follows. False covers both an unknown code and a
// blank text; the callers tell them apart.
bool TSaisieLigneDBM::choisirTexte(TPanelComboBox& combo) {
    if (combo.ItemIndex >= 0) return true;
    QString code, libelle;
    decouper(combo.Text, code, libelle);
    const QString tape = combo.Text;
    for (int i = 0; i < combo.Count(); ++i) {
        QString c, l;
        decouper(combo.Items.at(i), c, l);
        if (c.compare(code, Qt::CaseInsensitive) == 0) {
            combo.SetItemIndex(i);
            return true;
        }
    }
    combo.Text = tape;
    return false;
}

// True means the field can be left: an entry is chosen or the text is blank. An unknown code leads
// to false even when the domain is created, so Valider stops there and the user validates again
// with the new selection in view.
bool TSaisieLigneDBM::SortieDomaine() {
    TPanelComboBox& d = panel_.Domaine;
    if (choisirTexte(d) || d.Text.trimmed().isEmpty()) return true;
    QString code, libelle;
    decouper(d.Text, code, libelle);
    code = code.toUpper();
    // No domain can be created when the session is restricted to one, nor on an emitting line
    // whose code demands an existing emitter or names its own domain.
    const bool interdit = session_.RestrictionDomaineId != 0 ||
                          (emission() && (code_.EmettriceExiste || !code_.DomaineEmetteur.isEmpty()));
    if (interdit) {
        avertir(QStringLiteral("Vous ne pouvez pas créer de domaine."));
        vider(d);
        return false;
    }
    if (!oui(QStringLiteral("Ce domaine n'existe pas, voulez-vous le créer ?"))) {
        vider(d);
        return false;
    }
    std::int64_t id = -1;
    if (CreerDomaine) {
        if (!CreerDomaine(code, libelle, id)) {
            vider(d);
            return false;
        }
    } else {
        if (libelle.isEmpty()) libelle = code;
        try {
            id = session_.References().AjouterDomaine(code, libelle);
        } catch (const db::DbDuplicateKey&) {
            avertir(QStringLiteral("Le domaine \"") + code + QStringLiteral("\" existe déjà"));
            vider(d);
            return false;
        }
    }
    // Recorded before the list is refilled, so that a domain created but not shown is still
    // inserted again if the operation is rolled back. The values are those left by the creation
    // callback, which can change them.
    session_.DomainesCrees.push_back({id, session_.Session().etablissementId, code, libelle});
    const int avant = d.Count();
    panel_.RemplirDomaines();
    // The refilled list grows only if the panel admits the new domain; an unchanged count
    // therefore means it was created but cannot be chosen here.
    if (d.Count() <= avant) {
        avertir(QStringLiteral("Le domaine saisi a été créé mais n'apparaîtra pas dans la liste car il n'est pas autorisé."));
        vider(d);
    } else {
        d.SetID(QString::number(id));
        panel_.DoDomaineSelect();
        vider(panel_.Activite);
    }
    return false;
}

// Follows the same convention as SortieDomaine: creating an activity also returns false, to have
// the user validate again.
bool TSaisieLigneDBM::SortieActivite() {
    TPanelComboBox& a = panel_.Activite;
    if (choisirTexte(a) || a.Text.trimmed().isEmpty()) return true;
    QString code, libelle;
    decouper(a.Text, code, libelle);
    code = code.toUpper();
    if (session_.RestrictionActiviteId != 0 || (emission() && code_.EmettriceExiste)) {
        avertir(QStringLiteral("Vous ne pouvez pas créer d'activité."));
        vider(a);
        return false;
    }
    if (!oui(QStringLiteral("Cette activité n'existe pas, voulez-vous la créer ?"))) {
        vider(a);
        return false;
    }
    QString utilisation;
    QString subdivision = QStringLiteral("N");
    // With a root found, the new activity is a subdivision and takes the root's utilisation,
    // except under 0CAP- and 0PAR-. Without one, the first character decides: a code starting with
    // 2 or 0 goes on as N, one starting with 1 is refused because it can only be a subdivision,
    // and one starting with 3 is refused outright.
    if (session_.References().GetActiviteRacine(code, utilisation)) {
        if (code.startsWith(QLatin1String("0CAP-")) || code.startsWith(QLatin1String("0PAR-"))) {
            avertir(QStringLiteral("Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."));
            vider(a);
            return false;
        }
        subdivision = QStringLiteral("O");
    } else {
        utilisation.clear();
        if (code.startsWith(QLatin1Char('1'))) {
            avertir(QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans "
                                   "ce cas."));
            vider(a);
            return false;
        }
        if (!code.startsWith(QLatin1Char('0')) && !code.startsWith(QLatin1Char('2'))) {
            avertir(QStringLiteral("Le code activité doit commencer par les caractères 0, 1 ou 2"));
            vider(a);
            return false;
        }
    }
    std::int64_t id = -1;
    // A subdivision uses its own callback if one is set, and otherwise falls back on CreerActivite
    // like a plain creation. If the chosen callback is empty, the activity is added directly
    // below, with the code standing in for a missing label.
    const auto creation = subdivision == QLatin1String("O") && SubdiviserActivite
                              ? Creation([&](QString& c, QString& l, std::int64_t& i) { return SubdiviserActivite(c, l, i, utilisation); })
                              : CreerActivite;
    if (creation) {
        if (!creation(code, libelle, id)) {
            vider(a);
            return false;
        }
    } else {
        if (libelle.isEmpty()) libelle = code;
        try {
            id = session_.References().AjouterActivite(code, libelle, subdivision, utilisation);
        } catch (const db::DbDuplicateKey&) {
            avertir(QStringLiteral("L'activité \"") + code + QStringLiteral("\" existe déjà"));
            vider(a);
            return false;
        }
    }
    TobjActivite cree;
    cree.id = id;
    cree.etablissement = session_.Session().etablissementId;
    cree.code = code;
    cree.libelle = libelle;
    cree.subdivision = subdivision;
    session_.ActivitesCrees.push_back(cree);
    const int avant = a.Count();
    panel_.RemplirActivites();
    if (a.Count() <= avant) {
        avertir(QStringLiteral("L'activité saisie a été créée mais n'apparaîtra pas dans la liste car elle n'est pas "
                               "autorisée."));
        vider(a);
    } else {
        a.SetID(QString::number(id));
        panel_.DoActiviteSelect();
    }
    return false;
}

bool TSaisieLigneDBM::controlerDisponible(Currency montant) {
    const int n = session_.Session().nbDecimales;
    Currency permis = panel_.CalculerDisponible();
    std::int64_t choisie = -1;
    const std::int64_t service = panel_.GetServiceID();
    // An account entry without an id has no imputation to look for, so choisie stays -1 and no
    // amount is given back.
    if (service != -1 && !(panel_.Compte.Visible && panel_.Compte.ItemIndex >= 0 && panel_.Compte.ID().isEmpty()))
        modele_.ChercherImputation(service, panel_.GetDomaineID(), panel_.GetActiviteID(),
                                   panel_.Compte.Visible ? panel_.GetCompteID() : -1, false, choisie);
    // A line kept on its imputation gets its old amount back. With 50 available and an old amount
    // of 120, the limit is 170: 150 passes and 200 is refused. For a negative entry the old sign
    // counts: an old amount of -80 with 30 available allows down to -110.
    if (choisie != -1 && choisie == ancienneImputation_)
        permis = permis + (montant >= Currency() ? ancienMontant_.abs() : -ancienMontant_);
    if (ArrondirMontant(n, montant.abs()) > permis) {
        avertir(QStringLiteral("Le montant saisi est supérieur au montant disponible."));
        // Tells the caller that the amount itself was refused, as opposed to the service, domain
        // or account; Valider resets it at the start.
        montantRefuse_ = true;
        return false;
    }
    return true;
}

bool TSaisieLigneDBM::Valider(Currency montant) {
    montantRefuse_ = false;
    if (mode_ == 2) return true;
    // The typed texts are settled first because the checks below read ItemIndex, which a typed
    // code sets only once it has been matched.
    if (!SortieDomaine() || !SortieActivite()) return false;
    // A recetteDepense that is neither 1 nor 2 is read by direction: as revenue on an emitting
    // line, needing a service and an account, and as expenditure on a receiving one, needing a
    // service, a domain and an activity.
    const bool recette = (emission() && ligne_.recetteDepense != 1) || (!emission() && ligne_.recetteDepense == 2);
    const bool service = panel_.Service.ItemIndex >= 0;
    if (recette && (!service || (panel_.Compte.Visible && panel_.Compte.ItemIndex < 0))) {
        avertir(QStringLiteral("Vous devez choisir au moins un service et un compte."));
        return false;
    }
    if (!recette && (!service || panel_.Domaine.ItemIndex < 0 || panel_.Activite.ItemIndex < 0)) {
        avertir(QStringLiteral("Vous devez choisir au moins un service, un domaine et une activité."));
        return false;
    }
    const std::int64_t serviceId = panel_.GetServiceID();
    const bool compteConnu = !(panel_.Compte.Visible && panel_.Compte.ItemIndex >= 0 && panel_.Compte.ID().isEmpty());
    if (serviceId != -1 && compteConnu &&
        modele_.ImputationDejaUtilisee(ligne_.operationId, serviceId, panel_.GetDomaineID(), panel_.GetActiviteID(),
                                       panel_.Compte.Visible ? panel_.GetCompteID() : -1, ancienneImputation_)) {
        avertir(QStringLiteral("Vous ne pouvez pas saisir deux fois la même imputation."));
        return false;
    }
    // Zero follows the positive path, where only an emitting line without EmetteurPlus is held to
    // the available amount. A negative amount needs SaisieNegative and is then checked on both
    // sides, by its absolute value: -50 needs 50 available.
    if (montant >= Currency()) {
        if (emission() && !code_.EmetteurPlus && !controlerDisponible(montant)) return false;
    } else {
        if (!code_.SaisieNegative) {
            avertir(code_.CodeOperationID == 11
                        ? QStringLiteral("Le montant ne peut être négatif pour une décision de l'ordonnateur.")
                        : QStringLiteral("Le montant ne peut être négatif pour une DBM de type %1.").arg(code_.CodeOperationID));
            montantRefuse_ = true;
            return false;
        }
        if (!controlerDisponible(montant)) return false;
    }
    return enregistrer(montant);
}

bool TSaisieLigneDBM::enregistrer(Currency montant) {
    db::Connection& c = session_.Main().MyConnection();
    // What the save writes into the panel's lists is put back with the savepoint.
    const QStringList servicesAvant = panel_.Service.IDs, comptesAvant = panel_.Compte.IDs;
    c.Execute(QStringLiteral("SAVEPOINT ") + kPointLigne);
    // The lists are restored before the SQL command, so they are back in place even if the
    // rollback itself throws.
    auto annuler = [&] {
        panel_.Service.IDs = servicesAvant;
        panel_.Compte.IDs = comptesAvant;
        c.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPointLigne);
    };
    try {
        const std::int64_t op = ligne_.operationId;
        // The id -1 marks a service offered by reference but not created yet. The new id is
        // written into the panel's list so that GetServiceID returns it in the imputation search
        // below; the account gets the same treatment from its reference.
        if (panel_.Service.ID() == QLatin1String("-1")) {
            const std::int64_t id = modele_.CreerService(panel_.Service.REF_ID().toLongLong(),
                                                         panel_.GetUtilisation(emission() ? QStringLiteral("R")
                                                                                          : QStringLiteral("D")));
            panel_.Service.IDs[panel_.Service.ItemIndex] = QString::number(id);
        }
        if (panel_.Compte.Visible && panel_.Compte.ItemIndex >= 0 && !panel_.Compte.REF_ID().isEmpty())
            panel_.Compte.IDs[panel_.Compte.ItemIndex] =
                QString::number(modele_.GetCompte(panel_.Compte.REF_ID().toLongLong()));
        // A modification is a deletion followed by an insertion under the same number, which is
        // why the shift below is made only for a new line. Inserting number 3 among five lines
        // first moves 3 to 5 up to 4 to 6.
        if (mode_ == 1) {
            modele_.SupprimerLigne(op, ancienneImputation_);
            modele_.SupprimerImputation(ancienneImputation_);
        }
        std::int64_t imputation = -1;
        modele_.ChercherImputation(panel_.GetServiceID(), panel_.GetDomaineID(), panel_.GetActiviteID(),
                                   panel_.Compte.Visible ? panel_.GetCompteID() : -1, true, imputation);
        if (mode_ == 0) modele_.DecalerLignes(op, ligne_.numero, 1);
        // A result of -1 is a refusal without an exception: the savepoint undoes the service,
        // imputation and shift made above, and false is returned with no message from here.
        if (modele_.InsereLigneOpe(op, imputation, montant, TDBMSaisie::LettreSens(ligne_.direction), ligne_.numero) == -1) {
            annuler();
            return false;
        }
        c.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kPointLigne);
        return true;
    } catch (const db::DbConflict&) {
        // A deadlock ended the whole transaction; a lock wait only the statement: either way the
        // operation's window decides (it rolls back and tells the user).
        try {
            annuler();
        } catch (...) {
        }
        // A failure of the rollback is swallowed just above so that the conflict itself reaches
        // the operation's window.
        throw;
    } catch (const std::exception& e) {
        annuler();
        session_.Main().ServerLogClient().AddMsgError(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                                      QStringLiteral("TfrmDetailLigneDBM.btOKClick"));
        avertir(EchecEnClair(session_.Main(), std::current_exception(), QStringLiteral("La ligne n'a pu être enregistrée.")));
        return false;
    }
}

}  // namespace qor::pilvo::budget_decisions
