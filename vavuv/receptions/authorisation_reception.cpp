/*
 * Receives the yearly authorisation set of a cash office from a transfer zip and brings the local
 * base into line with it. ControlerPage0 finds the zip, extracts and checks it, then keeps the
 * parsed set, the office's own row, the path and the digest in members. Executer writes from those
 * members, so it needs a ControlerPage0 that returned true on the same object. It locks the
 * office, repeats the state checks, then closes, first fills or updates the office through the
 * ecrire and synchroniser methods in one transaction. Payment means and natures missing from the
 * set are marked inactive, not deleted.
 */
#include "vavuv/receptions/authorisation_reception.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "framework/transfers.h"
#include "platform/db/statement.h"
#include "platform/zip/zip_archive.h"

namespace qor::vavuv::receptions {

namespace {

const QString kTag = QStringLiteral("TfrmAssistRecepHabilitation.ControlePage0");

// An invalid date goes to the base as NULL; the start, end and authorisation dates of the office
// may each be absent from the set.
db::Value dateOuNull(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); }
// Empty text becomes NULL, so a missing bank detail or reference is stored as absent and not as an
// empty string.
db::Value texteOuNull(const QString& t) { return t.isEmpty() ? db::Value() : db::Value(t); }

// The digest of the zip as received: what a later look at the receptions compares.
QString empreinteFichier(const QString& chemin) {
    // An unreadable file gives an empty string. Otherwise the whole file is read through the
    // device, without loading it in one block, and the result is 64 hexadecimal characters.
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

// Each code of the set's lists once (payment means, receipt and expense natures, banks and their
// towns): the cash office stores them by code, and a second row would take the first one's place.
// Only the files the set holds are named (the natures come by the authorisation's type).
CoherenceJeu coherenceHabilitation(const QStringList& presents) {
    // Each entry pairs a file with the column that must not repeat in it. The list is built once,
    // on the first call.
    static const std::vector<UniciteJeu> codes{{QStringLiteral("FCL5.DBF"), {QStringLiteral("C5CODE")}},
                                               {QStringLiteral("FCL4REC.DBF"), {QStringLiteral("C4CODE")}},
                                               {QStringLiteral("FCL4DEP.DBF"), {QStringLiteral("C4CODE")}},
                                               {QStringLiteral("FBQE.DBF"), {QStringLiteral("BQNUM")}},
                                               {QStringLiteral("FVBQE.DBF"), {QStringLiteral("VNUM")}}};
    CoherenceJeu c;
    // With only FCL5.DBF and FBQE.DBF present, for instance, the result holds two rules: C5CODE
    // unique in the first and BQNUM unique in the second.
    for (const UniciteJeu& u : codes)
        if (presents.contains(u.fichier)) c.uniques.push_back(u);
    return c;
}

}  // namespace

// The transfer root serves only to propose a default folder; the folder really read is the one
// given to ControlerPage0.
TdmAssistReceptHR::TdmAssistReceptHR(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie,
                                     const QString& racineTransfert)
    : posting::TdmRegiesMod(dm, ctx, regie), racine_(racineTransfert) {}

TdmAssistReceptHR::~TdmAssistReceptHR() = default;

// Looks the number up by the holder's name, for an office that has no number of its own yet. The
// join accepts the present or the previous holder of the authorisation, so a change of holder does
// not hide it, and the highest number wins when several match. ControlerPage0 goes by a name
// pattern when the result is not above zero.
int TdmAssistReceptHR::numeroHabilitation() {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT H.NUMERO FROM HABILITATIONS_REGIES H JOIN REGISSEURS R ON R.REGISSEUR_ID = H.REGISSEUR_ID "
                       "OR R.REGISSEUR_ID = H.REGISSEUR_PRECEDENT_ID WHERE H.ETABLISSEMENT_ID = :etab AND R.NOM = :nom "
                       "ORDER BY H.NUMERO DESC LIMIT 1"),
        {{QStringLiteral("etab"), regie_.ETABLISSEMENT_ID}, {QStringLiteral("nom"), regie_.REGISSEUR}}));
}

// Proposes a folder only on a shared base, for a numbered office and with a transfer root set;
// otherwise the answer is an empty string. Asking has a side effect: the folder is created when it
// does not exist yet.
QString TdmAssistReceptHR::DossierParDefaut() {
    if (!baseCommune() || regie_.NUMERO <= 0 || racine_.trimmed().isEmpty()) return QString();
    const QString dossier =
        DossierStandardRegie(racine_, regie_.ETABLISSEMENT_ID, numeroHabilitation(), kGenreHabilreg);
    QDir().mkpath(dossier);
    return dossier;
}

// The work folder is unknown until ControlerPage0 has accepted a transfer folder, hence the test.
// Only the names belonging to this kind of transfer are removed, so other files in the folder
// stay.
void TdmAssistReceptHR::NettoyerTravail() {
    if (!travail_.isEmpty()) TdmTransferts::SupprimeFichiers(travail_, FichiersHabilreg());
}

// Returns true when Executer may follow. False means one of two things: the user declined to go
// on, and moyensASolder_ is empty, or payment means must be cleared first, and moyensASolder_
// holds the text to show. Every other obstacle is thrown. Nothing is written to the office here,
// but the state read can change before Executer runs, which is why that method checks again.
bool TdmAssistReceptHR::ControlerPage0(const QString& saisie, const std::function<bool(const QString&)>& confirmer) {
    // Cleared first so that the text of an earlier attempt cannot be taken for the reason of this
    // one.
    moyensASolder_.clear();
    const QString dossier = NormaliserDossierTransfert(saisie);
    if (dossier.isEmpty() || !QDir(dossier).exists()) throw ERefusReception(dm_.GetMessageTexte(206), 206);
    travail_ = dm_.GetRepTransfertTemp();

    // The zip: the exact name for a numbered cash office, else the one zip of the establishment.
    const int numero = regie_.NUMERO > 0 ? regie_.NUMERO : numeroHabilitation();
    const QString introuvable = QStringLiteral("Le fichier de transfert est introuvable en ") + dossier + QLatin1Char('.');
    const QDir d(dossier);
    QStringList trouves;
    // The name is compared without regard to case because transfer files may come from systems
    // that treat case differently. Where the file system does distinguish case, two files
    // differing only in that both match and are refused below as several transfers.
    if (numero > 0) {
        const QString nom = NomZipTransfert(kGenreHabilreg, PartieEtablissementRegie(regie_.ETABLISSEMENT_ID, numero),
                                            ctx_.anneeExercice, 0, QStringLiteral(".zip"));
        for (const QString& f : d.entryList(QDir::Files))
            if (f.compare(nom, Qt::CaseInsensitive) == 0) trouves << f;
    } else {
        // The pattern is anchored at both ends and the establishment code is escaped, so its
        // characters count literally. Any run of digits after R is accepted, since the number is
        // unknown here; the row check further down ties the content to the holder.
        const QRegularExpression motif(
            QStringLiteral("^HABILREG_%1_R[0-9]+_%2\\.zip$")
                .arg(QRegularExpression::escape(regie_.ETABLISSEMENT_ID.trimmed()), AnneeCourteTransfert(ctx_.anneeExercice)),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& f : d.entryList(QDir::Files))
            if (motif.match(f).hasMatch()) trouves << f;
    }
    if (trouves.isEmpty()) throw ERefusReception(introuvable);
    // With several candidates there is no rule to prefer one, so the choice is left to the user,
    // who must clear the folder.
    if (trouves.size() > 1)
        throw ERefusReception(QStringLiteral("Il existe plusieurs fichiers de transfert en ") + dossier + QLatin1Char('.'));
    zip_ = d.filePath(trouves.first());

    // Exactly the kind's bare names are extracted; anything else in the zip refuses the whole set.
    TdmTransferts::SupprimeFichiers(travail_, FichiersHabilreg());
    QStringList presents;
    // The archive is opened only to note which expected names it holds; that list then drives the
    // extraction and the uniqueness rules. A zip error is turned into a transfer error naming the
    // file. The files of an earlier attempt were removed just before, or they could pass for
    // content of this zip.
    try {
        const auto archive = zip::ZipArchive::Open(zip_, zip::ZipArchive::Mode::Read);
        for (const QString& f : FichiersHabilreg())
            if (archive->IndexOf(f) >= 0) presents << f;
    } catch (const zip::ZipError& e) {
        throw ETransfertInvalide(QStringLiteral("Le fichier de transfert %1 est illisible : %2").arg(trouves.first(), e.text()));
    }
    TdmTransferts::DezipTransfert(travail_, zip_, presents);
    // The first missing mandatory file ends the reception. The detail goes to the journal because
    // the message shown refers the user there, and the files already extracted are removed before
    // the refusal.
    for (const QString& f : FichiersObligatoires())
        if (!presents.contains(f)) {
            dm_.Log('W',
                    QStringLiteral("ZID : Réception habilitation : Les fichiers ETSREGIE.DBF, FCL5.DBF ou QOR2930.DBF ne sont "
                                   "pas présents dans le transfert. "),
                    QStringLiteral("TfrmAssistRecepHabilitation.ControlePage0.ControleRG1"));
            NettoyerTravail();
            throw ERefusReception(QStringLiteral("Transfert incomplet, Consultez le journal de l'application."));
        }
    // The digest is taken at the moment of the checks and kept for journaliser, so the journal
    // describes the archive that was examined.
    empreinte_ = empreinteFichier(zip_);

    // The extracted files are checked as a set before they are read into jeu_, which the rest of
    // the class takes as its source.
    ControlerJeu(travail_, {}, AttenduJeu::DuContexte(ctx_), coherenceHabilitation(presents));
    jeu_ = LireJeuHabilitation(travail_);
    // The cash office: exactly one row of the set for it.
    std::vector<TETSREGIE> siens;
    // A set can hold rows for several offices. A row counts when the establishment agrees and, for
    // a numbered office, the number; without a number the holder's name decides, ignoring case and
    // outer spaces. With number 3, a row for 4 is passed over even if the holder is the same.
    for (const TETSREGIE& e : jeu_.etsregie) {
        if (e.ETSNUM.trimmed().compare(regie_.ETABLISSEMENT_ID.trimmed(), Qt::CaseInsensitive) != 0) continue;
        const bool meme = regie_.NUMERO > 0 ? e.REGNUM == regie_.NUMERO
                                            : e.REGISSEUR.trimmed().compare(regie_.REGISSEUR.trimmed(), Qt::CaseInsensitive) == 0;
        if (meme) siens.push_back(e);
    }
    // No row and two rows are refused alike: with two, nothing tells which ceilings and accounts
    // would apply.
    if (siens.size() != 1)
        throw ERefusReception(QStringLiteral("Les fichiers à réceptionner ne correspondent pas au régisseur ") + regie_.REGISSEUR);
    ets_ = siens.front();
    // The set must be for the working year, expressed as its first day: for the year 2024 only 1
    // January 2024 is accepted.
    if (jeu_.qor2930.ZRTANEX != QDate(ctx_.anneeExercice, 1, 1)) throw ERefusReception(dm_.GetMessageTexte(528), 528);

    // Type 3 stands for an office whose sides are not known yet, so the accounts of the set settle
    // it: C545 alone gives 0 (receipts), C543 alone gives 1 (advances), both give 2. With neither
    // account the type remains 3, for which controlerEtat checks SEPA only.
    if (regie_.typeHabilitation == 3) {
        if (!ets_.C545.isEmpty() && ets_.C543.isEmpty()) regie_.typeHabilitation = 0;
        if (ets_.C545.isEmpty() && !ets_.C543.isEmpty()) regie_.typeHabilitation = 1;
        if (!ets_.C545.isEmpty() && !ets_.C543.isEmpty()) regie_.typeHabilitation = 2;
    }
    // A set brought back before anything was written: a consistent read of the cash office's state.
    dm_.StartTrans(true);
    dm_.Rollback();
    // An office without a number expects a first authorisation. A valid ETSDMUT says otherwise, so
    // the user must agree; without a confirmation callback the answer counts as no. A numbered
    // office has its open operations checked instead.
    if (regie_.NUMERO <= 0) {
        if (ets_.ETSDMUT.isValid() &&
            !(confirmer && confirmer(QStringLiteral("Cette réception n'est pas une réception de première habilitation. "
                                                    "Voulez-vous poursuivre?"))))
            return false;
    } else {
        controlerEtat(regie_.typeHabilitation);
    }
    if (regie_.NUMERO > 0) {
        // Finds the active payment means that the set no longer lists while their account still
        // has a balance. Debit 150 against credit 100 is reported; 150 against 150 is not, and
        // synchroniserMoyens will simply make that code inactive.
        std::set<QString> codes;
        for (const TFCL5& m : jeu_.moyens) codes.insert(m.C5CODE);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT M.CODE, M.LIBELLE FROM MOYENS_REGLEMENTS_REGIES M JOIN REGIES_COMPTES C "
                                                  "ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID AND C.VAVUV_ID = :r "
                                                  "WHERE M.VAVUV_ID = :r AND M.ACTIF = 'O' AND C.CREDIT <> C.DEBIT ORDER BY M.CODE"),
                                   {{QStringLiteral("r"), regie_.VAVUV_ID}});
        QStringList lignes;
        for (q->First(); !q->Eof(); q->Next())
            if (!codes.count(q->Fields(0).AsString().trimmed()))
                lignes << q->Fields(0).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(1).AsString();
        // The text is left in moyensASolder_ and not thrown, because the user can clear these
        // accounts and start the check again.
        if (!lignes.isEmpty()) {
            moyensASolder_ = QStringLiteral("Vous n'êtes plus habilité à utiliser les moyens de règlements suivants :\r") +
                             QStringLiteral("Vous devez les solder avant de réceptionner l'habilitation.\r") +
                             lignes.join(QLatin1Char('\r'));
            return false;
        }
    }
    return true;
}

// Throws on the first obstacle and returns quietly otherwise. ControlerPage0 calls it for an early
// answer, and Executer again under the lock. In Executer it must run before ecrireEtablissement,
// which copies the SEPA flag of the set into CONSTANTES: after that copy the two flags would agree
// whatever they were.
void TdmAssistReceptHR::controlerEtat(int type) {
    const bool sepaRegie = db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES"))
                               .trimmed()
                               .toUpper() == QLatin1String("O");
    // Both sides are reduced to yes or no before comparing: anything other than O means no, so an
    // empty flag and N are compatible.
    if ((jeu_.qor2930.SEPA == QLatin1String("O")) != sepaRegie)
        throw ERefusReception(QStringLiteral(
            "L'information SEPA de la réception d'habiliation et de la Régie ne sont pas compatibles. Revoir la saisie "
            "dans le module administration et éventuellement refaire le transfert de l'habilitation."));
    // What the cash office has not closed yet: a receipt (an expense) not yet validated, journalled
    // and taken into a receipts (advances) period; any other operation not yet validated and journalled.
    const auto compter = [&](const QString& condition) {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_REGIES O JOIN TYPE_OP_REG T "
                                                "ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID JOIN GROUPES_OPERATIONS_REGIES_REF G "
                                                "ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
                                                "LEFT JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = :r AND ") +
                                     condition,
                                 {{QStringLiteral("r"), regie_.VAVUV_ID}});
    };
    // The first marker selects receipts (E) or expenses (D), the second the period column of the
    // day. An operation stays open while any one of the three steps is missing: a validated and
    // journalled receipt whose day has no receipts period still counts.
    const QString ouverte = QStringLiteral(
        "T.OPERATION_VAVUV_REFERENCE_ID IN (100, 200) AND G.ENC_DEC_INT = '%1' AND (O.JOURNEE_ID IS NULL OR "
        "O.JOURNAL_GENERAL_VAVUV_ID IS NULL OR J.%2 IS NULL)");
    const bool recettes = compter(ouverte.arg(QStringLiteral("E"), QStringLiteral("PERIODE_RECETTE_ID"))) > 0;
    const bool depenses = compter(ouverte.arg(QStringLiteral("D"), QStringLiteral("PERIODE_AVANCE_ID"))) > 0;
    // Other operations belong to no receipts or advances period, so only the day and the journal
    // entry are required.
    const bool autres = compter(QStringLiteral("T.OPERATION_VAVUV_REFERENCE_ID NOT IN (100, 200) AND (O.JOURNEE_ID IS NULL OR "
                                               "O.JOURNAL_GENERAL_VAVUV_ID IS NULL)")) > 0;
    // Keeps the message number in the exception beside its text; a call to it never returns.
    const auto refuser = [&](int n) { throw ERefusReception(dm_.GetMessageTexte(n), n); };
    // Each type looks only at its own side and at the other operations. For type 2 the case where
    // both sides are open must come first: after either single test, message 531 could not be
    // reached.
    switch (type) {
        case 0:
            if (recettes) refuser(529);
            if (autres)
                throw ERefusReception(QStringLiteral("Réception impossible, des opérations autres que des recettes  \rdoivent "
                                                     "être validées et éditées sur le journal général.      \r"));
            break;
        case 1:
            if (depenses) refuser(530);
            if (autres)
                throw ERefusReception(QStringLiteral("Réception impossible, des opérations autres que des dépenses  \rdoivent "
                                                     "être validées et éditées sur le journal général.      \r"));
            break;
        case 2:
            if (recettes && depenses) refuser(531);
            if (depenses) refuser(530);
            if (recettes) refuser(529);
            if (autres)
                throw ERefusReception(QStringLiteral(
                    "Réception impossible, des opérations autres que des recettes ou des dépenses  \rdoivent être validées "
                    "et éditées sur le journal général.                      \r"));
            break;
        default: break;
    }
}

// Gives the reference that decides in ecrireMoyen which counts and bank details apply. Outside
// account 5112 it is the lowest reference identifier having that account number; 5112 alone does
// not tell which cheques are meant, so the bank account is examined.
QString TdmAssistReceptHR::referenceMoyen(const TFCL5& m) {
    if (m.C5NCMPTE != QLatin1String("5112"))
        return db::ScalarString(dm_.MyConnection(),
                                QStringLiteral("SELECT MOYEN_REGLEMENT_REFERENCE_ID FROM MOYENS_REGLEMENTS_REFERENCES "
                                               "WHERE NUMERO = :n ORDER BY MOYEN_REGLEMENT_REFERENCE_ID LIMIT 1"),
                                {{QStringLiteral("n"), m.C5NCMPTE}});
    // Cheques to cash: on the treasury account when the bank account is one of the treasury's cheque
    // accounts, else on the postal account.
    const bool tresor = !m.NCMPTE.isEmpty() &&
                        db::Exists(dm_.MyConnection(),
                                   QStringLiteral("SELECT 1 FROM COMPTES_REFERENCES_PLAN P JOIN FONCTION_COMPTE F "
                                                  "ON F.COMPTE_REFERENCE_ID = P.COMPTE_REFERENCE_ID WHERE F.FONCTION_ID = 'CHEQB' "
                                                  "AND P.NUMERO <> '' AND LEFT(:ncmpte, CHAR_LENGTH(P.NUMERO)) = P.NUMERO"),
                                   {{QStringLiteral("ncmpte"), m.NCMPTE}});
    return tresor ? QStringLiteral("CBENC") : QStringLiteral("CCPENC");
}

// Finds the office's account by number and, if asked, opens it with zero balances. Text that is
// not a number converts to 0, and nothing is created for 0 or below, so the caller then gets back
// whatever the lookup gave. The lock held by Executer keeps two receptions of one office from
// opening the same account twice.
std::int64_t TdmAssistReceptHR::compteRegie(const QString& numero, bool creer) {
    const int n = numero.toInt();
    std::int64_t id = CompteDeNumero(n);
    if (id > 0 || !creer || n <= 0) return id;
    id = dm_.GetNewId();
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO REGIES_COMPTES (VAVUV_COMPTE_ID, VAVUV_ID, NUMERO, DEBIT, CREDIT) "
                           "VALUES (:id, :r, :n, 0, 0)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("n"), n}});
    return id;
}

// Called only when the base is not shared, since it overwrites the establishment and the general
// settings for everyone using the base.
void TdmAssistReceptHR::ecrireEtablissement() {
    const QString academie = jeu_.qor2930.ZRTAGLACA.trimmed();
    // An empty or unknown academy label makes the subquery return no row, so ACADEMIE_ID becomes
    // NULL and the former value is lost. The limit keeps the subquery to one row when two
    // academies carry the same label.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE ETABLISSEMENTS SET PATRONYME = :nom, VILLE = :ville, ACADEMIE_ID = (SELECT ACADEMIE_ID "
                           "FROM ACADEMIES WHERE LIBELLE = :academie AND :academie <> '' ORDER BY ACADEMIE_ID LIMIT 1) "
                           "WHERE ETABLISSEMENT_ID = :etab"),
            {{QStringLiteral("nom"), jeu_.qor2930.ZRTETSNOM},
             {QStringLiteral("ville"), jeu_.qor2930.ZRTETSVIL},
             {QStringLiteral("academie"), academie},
             {QStringLiteral("etab"), regie_.ETABLISSEMENT_ID}});
    // There is no WHERE clause: the settings are those of the whole base. For a numbered office
    // the SEPA flag written is the one already there, as controlerEtat has refused a difference;
    // it can change only for an office without a number.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE CONSTANTES SET NB_DECIMALES = :dec, NOMENCLATURE_REFERENCE = :ref, ANNEE_EXERCICE = :annee, "
                           "CODE_METROPOLE = :metro, SEPA = :sepa"),
            {{QStringLiteral("dec"), jeu_.qor2930.Decimales()},
             {QStringLiteral("ref"), jeu_.qor2930.NomenclatureReference() ? QStringLiteral("O") : QStringLiteral("N")},
             {QStringLiteral("annee"), jeu_.qor2930.ZRTANEX.year()},
             {QStringLiteral("metro"), ets_.AGMETRO},
             {QStringLiteral("sepa"), jeu_.qor2930.SEPA == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("N")}});
}

// Loads each bank list only into an empty table, and never on a shared base. A later set therefore
// neither adds to nor corrects a list already present; the two tables are tested separately, so
// one may be filled while the other is left.
void TdmAssistReceptHR::ecrireBanques() {
    if (baseCommune()) return;
    if (db::ScalarInteger(dm_.MyConnection(), QStringLiteral("SELECT COUNT(CODE) FROM AGENCES_BANCAIRES")) == 0)
        for (const TFBQE& b : jeu_.agences) {
            // Overseas territories sort second and abroad third, after the metropolis and departments.
            static const char* zones[] = {"", "M", "D", "T", "E"};
            // BQLIEU is the index into both arrays and must lie between 0 and 4. A value of 3, for
            // instance, is stored as zone T with sort order 2, and 2 as zone D with sort order 1,
            // level with the metropolis.
            static const int ordres[] = {0, 1, 1, 2, 3};
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO AGENCES_BANCAIRES (AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI) "
                                   "VALUES (:id, :code, :lib, :zone, :ordre)"),
                    {{QStringLiteral("id"), dm_.GetNewId()},
                     {QStringLiteral("code"), b.BQNUM},
                     {QStringLiteral("lib"), b.BQLIB},
                     {QStringLiteral("zone"), QString::fromLatin1(zones[b.BQLIEU])},
                     {QStringLiteral("ordre"), ordres[b.BQLIEU]}});
        }
    if (db::ScalarInteger(dm_.MyConnection(), QStringLiteral("SELECT COUNT(CODE) FROM VILLES_BANCAIRES")) == 0)
        for (const TFVBQE& v : jeu_.villes)
            db::Run(dm_.MyConnection(),
                    QStringLiteral("INSERT INTO VILLES_BANCAIRES (VILLE_BANCAIRE_ID, CODE, LIBELLE) VALUES (:id, :code, :lib)"),
                    {{QStringLiteral("id"), dm_.GetNewId()}, {QStringLiteral("code"), v.VNUM}, {QStringLiteral("lib"), v.VLIB}});
}

// Copies the office's row onto REGIES. NUMERO, DUREE and CLOTUREE steer the next reception:
// Executer reads a number and a duration of at least 1 as an office already authorised, and
// refuses one marked closed. Long texts are cut to 30 or 100 characters.
void TdmAssistReceptHR::ecrireRegie() {
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE REGIES SET REGISSEUR = :regisseur, SUPPLEANT = :suppleant, DUREE = :duree, "
                           "DATE_DEB_HABILITATION = :debut, DATE_FIN_HABILITATION = :fin, DATE_HABILITATION = :date, "
                           "OBJET = :objet, NUMERO = :numero, CAUTION = :caution, INDEMNITE = :indemnite, CLOTUREE = :close "
                           "WHERE VAVUV_ID = :r"),
            {{QStringLiteral("regisseur"), ets_.REGISSEUR.left(30)},
             {QStringLiteral("suppleant"), ets_.SUPPLEANT.left(30)},
             {QStringLiteral("duree"), ets_.DUREE},
             {QStringLiteral("debut"), dateOuNull(ets_.DDEBREG)},
             {QStringLiteral("fin"), dateOuNull(ets_.DFINREG)},
             {QStringLiteral("date"), dateOuNull(ets_.ETSDHAB)},
             {QStringLiteral("objet"), ets_.Objet().left(100)},
             {QStringLiteral("numero"), ets_.REGNUM},
             {QStringLiteral("caution"), ets_.CAUTION},
             {QStringLiteral("indemnite"), ets_.INDEMNITE},
             {QStringLiteral("close"), ets_.ETSCLOT ? QStringLiteral("O") : QStringLiteral("N")},
             {QStringLiteral("r"), regie_.VAVUV_ID}});
}

// Decides which sides to write from the type before this reception and the accounts in the set. An
// office of receipts (0) that now has both accounts gets its receipts side updated and its
// advances side added. Combinations outside the listed branches, such as type 2 with only one
// account in the set, write neither side.
void TdmAssistReceptHR::ecrireCotes(int typeAvant, bool premiere) {
    const bool rec = !ets_.C545.isEmpty(), av = !ets_.C543.isEmpty();
    bool insRec = false, majRec = false, insAv = false, majAv = false;
    // On a first reception the set alone decides; the former type is not consulted.
    if (premiere) {
        insRec = rec;
        insAv = av;
    } else if (typeAvant == 0 && rec) {
        majRec = true;
        insAv = av;
    } else if (typeAvant == 1 && av) {
        majAv = true;
        insRec = rec;
    } else if (typeAvant == 2 && rec && av) {
        majRec = majAv = true;
    }
    // The receipts side takes the account C545 and its cash ceilings, the advances side C543, the
    // advance and the service. Both carry the working date of the session as date of reception,
    // not the clock of the machine.
    const db::NamedValues recettes{{QStringLiteral("r"), regie_.VAVUV_ID},
                                   {QStringLiteral("compte"), ets_.C545},
                                   {QStringLiteral("encaisse"), ets_.ENCAISSE},
                                   {QStringLiteral("fonds"), ets_.MAXFOND},
                                   {QStringLiteral("mois"), ets_.MOISREC},
                                   {QStringLiteral("per"), ets_.PERREC},
                                   {QStringLiteral("date"), ctx_.dateTravail}};
    const db::NamedValues avances{{QStringLiteral("r"), regie_.VAVUV_ID},
                                  {QStringLiteral("compte"), ets_.C543},
                                  {QStringLiteral("mois"), ets_.MOISDEP},
                                  {QStringLiteral("avance"), ets_.AVANCE},
                                  {QStringLiteral("per"), ets_.PERDEP},
                                  {QStringLiteral("service"), ets_.SERVNUM},
                                  {QStringLiteral("date"), ctx_.dateTravail}};
    // A side the base already holds (carried from the previous year) is updated where it is.
    if (insRec || majRec)
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, COMPTE_VAVUV_RECETTE, ENCAISSE_MAX, FONDS_CAISSE_MAX, "
                               "RECETTES_MOIS, PERIODICITE_RECETTES, DATE_RECEPTION) VALUES (:r, :compte, :encaisse, :fonds, "
                               ":mois, :per, :date) ON DUPLICATE KEY UPDATE COMPTE_VAVUV_RECETTE = VALUES(COMPTE_VAVUV_RECETTE), "
                               "ENCAISSE_MAX = VALUES(ENCAISSE_MAX), FONDS_CAISSE_MAX = VALUES(FONDS_CAISSE_MAX), "
                               "RECETTES_MOIS = VALUES(RECETTES_MOIS), PERIODICITE_RECETTES = VALUES(PERIODICITE_RECETTES), "
                               "DATE_RECEPTION = VALUES(DATE_RECEPTION)"),
                recettes);
    if (insAv || majAv)
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO REGIES_AVANCES (VAVUV_ID, COMPTE_VAVUV_AVANCE, DEPENSES_MOIS, AVANCE, "
                               "PERIODICITE_AVANCE, SERVICE_UNIQUE, DATE_RECEPTION) VALUES (:r, :compte, :mois, :avance, :per, "
                               ":service, :date) ON DUPLICATE KEY UPDATE COMPTE_VAVUV_AVANCE = VALUES(COMPTE_VAVUV_AVANCE), "
                               "DEPENSES_MOIS = VALUES(DEPENSES_MOIS), AVANCE = VALUES(AVANCE), "
                               "PERIODICITE_AVANCE = VALUES(PERIODICITE_AVANCE), SERVICE_UNIQUE = VALUES(SERVICE_UNIQUE), "
                               "DATE_RECEPTION = VALUES(DATE_RECEPTION)"),
                avances);
}

// Writes one payment means, as a new row or over row id. The reference chooses which count of ets_
// governs the slips and where the bank details come from. An update does not touch the account,
// the reference or the ACTIF flag, so a caller reviving a row must set those itself.
void TdmAssistReceptHR::ecrireMoyen(const TFCL5& m, const QString& reference, bool insertion, std::int64_t id) {
    const TETSREGIE& e = ets_;
    // The starting point is no slips and NULL everywhere else; a reference matching none of the
    // branches is stored that way, and an update clears details left from earlier.
    db::Value bordereaux = QStringLiteral("N"), nb, rib, bic, iban, max;
    // A count of at least 1 turns slip printing on and keeps the number per slip and the bank
    // details. A count of 0 leaves N and NULL, even if the set gives bank details.
    const auto avec = [&](int n, const db::Value& r) {
        if (n >= 1) {
            bordereaux = QStringLiteral("O");
            nb = n;
            rib = r;
        }
    };
    if (reference == QLatin1String("CARREC")) {
        avec(e.NBCART, db::Value());
    } else if (reference == QLatin1String("CCPENC")) {
        avec(e.NBCCP, texteOuNull(jeu_.qor2930.ZRTCCPRIB));
    } else if (reference == QLatin1String("CBENC")) {
        avec(e.NBTRES, texteOuNull(jeu_.qor2930.ZRTTRESRIB));
        if (e.NBTRES >= 1) {
            bic = texteOuNull(jeu_.qor2930.BIC);
            iban = texteOuNull(jeu_.qor2930.IBAN);
        }
    } else if (reference.startsWith(QLatin1String("DEPOT"))) {
        // The call passes no bank details because the lines after it set them in all cases; placed
        // before it, they would be overwritten with NULL as soon as the slips are printed.
        avec(e.NBDEPOT, db::Value());
        // A deposit account keeps its bank details and ceiling whether or not its slips are printed.
        rib = texteOuNull(m.DEPOTRIB);
        bic = texteOuNull(m.BIC);
        iban = texteOuNull(m.IBAN);
        max = db::Value(e.DEPOTMAX);
    }
    // An empty C5REG opens the means to both sides, R to receipts only and D to advances only. The
    // side not served gets NULL in its column, which also withdraws it on an update.
    const db::Value recette = m.C5REG.isEmpty() || m.C5REG == QLatin1String("R") ? db::Value(regie_.VAVUV_ID) : db::Value();
    const db::Value avance = m.C5REG.isEmpty() || m.C5REG == QLatin1String("D") ? db::Value(regie_.VAVUV_ID) : db::Value();
    db::NamedValues v{{QStringLiteral("id"), id},
                      {QStringLiteral("code"), m.C5CODE},
                      {QStringLiteral("lib"), m.C5LIB.left(30)},
                      {QStringLiteral("rec"), recette},
                      {QStringLiteral("av"), avance},
                      {QStringLiteral("bord"), bordereaux},
                      {QStringLiteral("nb"), nb},
                      {QStringLiteral("rib"), rib},
                      {QStringLiteral("bic"), bic},
                      {QStringLiteral("iban"), iban},
                      {QStringLiteral("max"), max}};
    // These three values have a place only in the insert. Resolving the account here also means
    // that a plain update never opens one.
    if (insertion) {
        v.push_back({QStringLiteral("r"), regie_.VAVUV_ID});
        v.push_back({QStringLiteral("compte"), compteRegie(m.C5NCMPTE, true)});
        v.push_back({QStringLiteral("ref"), texteOuNull(reference)});
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                               "VAVUV_AVANCE_ID, VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE, EDITER_BORDEREAUX, "
                               "NB_CHEQUES_BORDEREAU, RIB, BIC, IBAN, MONTANT_MAX, ACTIF) VALUES (:id, :r, :rec, :av, :compte, "
                               ":ref, :code, :lib, :bord, :nb, :rib, :bic, :iban, :max, 'O')"),
                v);
    } else {
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET CODE = :code, LIBELLE = :lib, VAVUV_RECETTE_ID = :rec, "
                               "VAVUV_AVANCE_ID = :av, EDITER_BORDEREAUX = :bord, NB_CHEQUES_BORDEREAU = :nb, RIB = :rib, "
                               "BIC = :bic, IBAN = :iban, MONTANT_MAX = :max WHERE MOYEN_REGLEMENT_VAVUV_ID = :id"),
                v);
    }
}

// Aligns the payment means with the set in two passes: codes not active now are added or revived,
// then the active ones are updated or dropped. With 01 and 02 active and a set of 02 and 03, 03 is
// added, 02 updated and 01 made inactive. Rows are kept so that a returning code finds its
// identifier again.
void TdmAssistReceptHR::synchroniserMoyens() {
    struct Actif {
        std::int64_t id;
        QString code, reference;
    };
    // The active rows are read in full before any change. The second pass works on this list and
    // so does not meet the rows that the first pass has just added or revived.
    std::vector<Actif> actifs;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT MOYEN_REGLEMENT_VAVUV_ID, CODE, COALESCE(MOYEN_REGLEMENT_REFERENCE_ID, '') "
                                                  "FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' "
                                                  "ORDER BY MOYEN_REGLEMENT_VAVUV_ID"),
                                   {{QStringLiteral("r"), regie_.VAVUV_ID}});
        for (q->First(); !q->Eof(); q->Next())
            actifs.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
    }
    // Any other value of C5REG marks a line the office does not use: it never creates or updates a
    // row.
    const auto sert = [](const TFCL5& m) {
        return m.C5REG.isEmpty() || m.C5REG == QLatin1String("R") || m.C5REG == QLatin1String("D");
    };
    std::set<QString> codesActifs;
    for (const Actif& a : actifs) codesActifs.insert(a.code);
    // Pointers into jeu_.moyens, valid because that list is not modified while this method runs.
    std::vector<const TFCL5*> restants;
    for (const TFCL5& m : jeu_.moyens) {
        // An active code is set aside even when its line is not used, since its mere presence
        // keeps the second pass from making the row inactive.
        if (codesActifs.count(m.C5CODE)) {
            restants.push_back(&m);
            continue;
        }
        if (!sert(m)) continue;
        // A code dropped by an earlier authorisation comes back on its own row.
        const std::int64_t ancien = db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT MOYEN_REGLEMENT_VAVUV_ID FROM MOYENS_REGLEMENTS_REGIES WHERE VAVUV_ID = :r AND CODE = :c "
                           "FOR UPDATE"),
            {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("c"), m.C5CODE}});
        // The reference is worked out only for new or revived codes. A row that stayed active
        // keeps the one stored in the base, which the second pass hands to ecrireMoyen.
        const QString reference = referenceMoyen(m);
        if (ancien > 0) {
            // Account and reference are renewed here with the ACTIF flag, as the update inside
            // ecrireMoyen leaves all three alone.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'O', VAVUV_COMPTE_ID = :compte, "
                                   "MOYEN_REGLEMENT_REFERENCE_ID = :ref WHERE MOYEN_REGLEMENT_VAVUV_ID = :id"),
                    {{QStringLiteral("compte"), compteRegie(m.C5NCMPTE, true)},
                     {QStringLiteral("ref"), texteOuNull(reference)},
                     {QStringLiteral("id"), ancien}});
            ecrireMoyen(m, reference, false, ancien);
        } else {
            ecrireMoyen(m, reference, true, dm_.GetNewId());
        }
    }
    // Three outcomes for a row that was active: a usable line updates it, a line present but not
    // used by the office leaves it as it is, and no line at all makes it inactive.
    for (const Actif& a : actifs) {
        const TFCL5* trouve = nullptr;
        bool present = false;
        for (const TFCL5* m : restants)
            if (m->C5CODE == a.code) {
                present = true;
                if (sert(*m)) trouve = m;
            }
        if (trouve)
            ecrireMoyen(*trouve, a.reference, false, a.id);
        else if (!present)
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE MOYENS_REGLEMENTS_REGIES SET ACTIF = 'N' WHERE VAVUV_ID = :r AND CODE = :c"),
                    {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("c"), a.code}});
    }
}

// Aligns the receipt natures with the set. New natures are attached to account 700, opened if
// needed. Executer calls this only when the set has a receipts account, so an office of advances
// does not get that account from here.
void TdmAssistReceptHR::synchroniserNaturesRecettes() {
    const std::int64_t compte700 = compteRegie(QStringLiteral("700"), true);
    // INDETER is kept out of the list because the set does not supply it: the office creates it
    // itself, and counting it here would make the last loop treat it as a dropped code.
    std::set<QString> actives;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT CODE FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' "
                                                  "AND CODE <> 'INDETER'"),
                                   {{QStringLiteral("r"), regie_.VAVUV_ID}});
        for (q->First(); !q->Eof(); q->Next()) actives.insert(q->Fields(0).AsString().trimmed());
    }
    // Tries the update first and inserts only when it reports no row. A revived nature gets the
    // new label but keeps its former account and reference.
    const auto inserer = [&](const QString& code, const QString& libelle, const QString& reference, std::int64_t compte) {
        // A code dropped by an earlier authorisation comes back on its own row.
        if (db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE NATURES_RECETTES_REGIES SET ACTIF = 'O', LIBELLE = :lib WHERE VAVUV_ID = :r "
                                   "AND CODE = :c"),
                    {{QStringLiteral("lib"), libelle.left(30)}, {QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("c"), code}}) > 0)
            return;
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, "
                               "NATURE_RECETTE_REFERENCE_ID, CODE, LIBELLE, ACTIF) VALUES (:id, :r, :compte, :ref, :c, :lib, 'O')"),
                {{QStringLiteral("id"), dm_.GetNewId()},
                 {QStringLiteral("r"), regie_.VAVUV_ID},
                 {QStringLiteral("compte"), compte},
                 {QStringLiteral("ref"), reference},
                 {QStringLiteral("c"), code},
                 {QStringLiteral("lib"), libelle.left(30)}});
    };
    // No active nature means a first filling, or an office whose natures were all dropped. Besides
    // the natures of the set it needs the waiting nature INDETER, on account 471, unless an active
    // one is there; a set without natures does not create it.
    if (actives.empty()) {
        if (!jeu_.naturesRecettes.empty() &&
            !db::Exists(dm_.MyConnection(),
                        QStringLiteral("SELECT 1 FROM NATURES_RECETTES_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O' AND CODE = 'INDETER'"),
                        {{QStringLiteral("r"), regie_.VAVUV_ID}}))
            inserer(QStringLiteral("INDETER"), QStringLiteral("REC. A AFFECTER"), QStringLiteral("INDET"),
                    compteRegie(QStringLiteral("471"), true));
        for (const TFCL4REC& n : jeu_.naturesRecettes) inserer(n.C4CODE, n.C4LIB, QStringLiteral("NORM"), compte700);
        return;
    }
    // Label by code, so that the loop over the active codes can tell in one lookup whether a code
    // is still in the set and under which label.
    std::map<QString, QString> duJeu;
    for (const TFCL4REC& n : jeu_.naturesRecettes) duJeu[n.C4CODE] = n.C4LIB;
    for (const TFCL4REC& n : jeu_.naturesRecettes)
        if (!actives.count(n.C4CODE)) inserer(n.C4CODE, n.C4LIB, QStringLiteral("NORM"), compte700);
    // Both statements receive the same list of values; the second has no use for a label, and its
    // last condition is there only to give :lib a place.
    for (const QString& code : actives) {
        const auto it = duJeu.find(code);
        db::Run(dm_.MyConnection(),
                it != duJeu.end() ? QStringLiteral("UPDATE NATURES_RECETTES_REGIES SET LIBELLE = :lib WHERE VAVUV_ID = :r AND CODE = :c")
                                  : QStringLiteral("UPDATE NATURES_RECETTES_REGIES SET ACTIF = 'N' WHERE VAVUV_ID = :r AND CODE = :c "
                                                   "AND :lib = :lib"),
                {{QStringLiteral("lib"), it != duJeu.end() ? it->second.left(30) : QString()},
                 {QStringLiteral("r"), regie_.VAVUV_ID},
                 {QStringLiteral("c"), code}});
    }
}

// Same principle as for the receipts, on account 600, but without a waiting nature. An expense
// nature also carries a ceiling and a budget account, which change from one set to the next, so
// all lines of the set go through the update and not only the new ones.
void TdmAssistReceptHR::synchroniserNaturesDepenses() {
    const std::int64_t compte600 = compteRegie(QStringLiteral("600"), true);
    std::set<QString> actives;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT CODE FROM NATURES_DEPENSES_REGIES WHERE VAVUV_ID = :r AND ACTIF = 'O'"),
                                   {{QStringLiteral("r"), regie_.VAVUV_ID}});
        for (q->First(); !q->Eof(); q->Next()) actives.insert(q->Fields(0).AsString().trimmed());
    }
    // The update and the insert share these five values; the insert adds the identifier and the
    // account, for which the update has no place.
    const auto valeurs = [&](const TFCL4DEP& n) -> db::NamedValues {
        return {{QStringLiteral("r"), regie_.VAVUV_ID},
                {QStringLiteral("c"), n.C4CODE},
                {QStringLiteral("lib"), n.C4LIB.left(30)},
                {QStringLiteral("max"), n.C4MONT},
                {QStringLiteral("budget"), n.C4NCMPTE.left(10)}};
    };
    const QString maj = QStringLiteral("UPDATE NATURES_DEPENSES_REGIES SET LIBELLE = :lib, MONTANT_MAX = :max, "
                                       "COMPTE_BUDGET = :budget, ACTIF = 'O' WHERE VAVUV_ID = :r AND CODE = :c");
    for (const TFCL4DEP& n : jeu_.naturesDepenses) {
        // A known code (active, or dropped earlier and back now) is updated on its row.
        if (db::Run(dm_.MyConnection(), maj, valeurs(n)) > 0) continue;
        // An identifier is drawn only once the update has found nothing.
        db::NamedValues v = valeurs(n);
        v.push_back({QStringLiteral("id"), dm_.GetNewId()});
        v.push_back({QStringLiteral("compte"), compte600});
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO NATURES_DEPENSES_REGIES (NATURE_DEPENSE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, "
                               "NATURE_DEPENSE_REFERENCE_ID, CODE, LIBELLE, MONTANT_MAX, COMPTE_BUDGET, ACTIF) VALUES (:id, :r, "
                               ":compte, 'NORM', :c, :lib, :max, :budget, 'O')"),
                v);
    }
    // The comparison uses the codes that were active on entry. A code added above cannot be
    // dropped here, being in the set by definition.
    std::set<QString> duJeu;
    for (const TFCL4DEP& n : jeu_.naturesDepenses) duJeu.insert(n.C4CODE);
    for (const QString& code : actives)
        if (!duJeu.count(code))
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE NATURES_DEPENSES_REGIES SET ACTIF = 'N' WHERE VAVUV_ID = :r AND CODE = :c"),
                    {{QStringLiteral("r"), regie_.VAVUV_ID}, {QStringLiteral("c"), code}});
}

// Runs inside the transaction of Executer, so the entry and the changes it describes are kept or
// undone together. The path is cut from the left, which preserves the file name when it exceeds
// 255 characters. The kinds are stored as P for a first reception, C for a closing and M for an
// update.
void TdmAssistReceptHR::journaliser(GenreReception genre) {
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO RECEPTIONS_HABILITATIONS_REGIES (RECEPTION_HABILITATION_ID, VAVUV_ID, ZIP, EMPREINTE, "
                           "TYPE_RECEPTION, DATE_RECEPTION, UTILISATEUR) VALUES (:id, :r, :zip, :empreinte, :genre, NOW(), :user)"),
            {{QStringLiteral("id"), dm_.GetNewId()},
             {QStringLiteral("r"), regie_.VAVUV_ID},
             {QStringLiteral("zip"), zip_.right(255)},
             {QStringLiteral("empreinte"), empreinte_},
             {QStringLiteral("genre"), genre == GenreReception::Premiere   ? QStringLiteral("P")
                                       : genre == GenreReception::Cloture ? QStringLiteral("C")
                                                                          : QStringLiteral("M")},
             {QStringLiteral("user"), ctx_.login.left(30)}});
}

// A closing, or a new authorisation of the receipts side, makes the receivables received so far
// obsolete: the cash office collects nothing more on them until the next situation is received.
void TdmAssistReceptHR::supprimerCreances() {
    // The instalments go first: they are tied to the office only through their receivable, and
    // once the receivables are deleted this join would find none of them.
    db::Run(dm_.MyConnection(),
            QStringLiteral("DELETE E FROM ECHEANCES_CREANCES_REGIES E JOIN CREANCES_REGIES C ON C.CREANCE_VAVUV_ID = "
                           "E.CREANCE_VAVUV_ID WHERE C.VAVUV_ID = :r"),
            {{QStringLiteral("r"), regie_.VAVUV_ID}});
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM CREANCES_REGIES WHERE VAVUV_ID = :r"),
            {{QStringLiteral("r"), regie_.VAVUV_ID}});
}

// Applies the set kept by ControlerPage0 and returns the kind of reception, with notices for the
// user in messages_. All the writing lies between the lock and Commit; a refusal is thrown before
// the first write.
GenreReception TdmAssistReceptHR::Executer() {
    messages_.clear();
    TransactionGuard t(dm_);
    // The cash office is locked: another workstation receiving at once waits, then finds it as this
    // reception left it.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO, COALESCE(DUREE, 0), CLOTUREE FROM REGIES WHERE VAVUV_ID = :r "
                                              "FOR UPDATE"),
                               {{QStringLiteral("r"), regie_.VAVUV_ID}});
    if (q->IsEmpty()) throw ERefusReception(QStringLiteral("La régie n'existe plus."));
    // An optional hook, called with the lock held and before the checks and the writing.
    if (avantEcriture_) avantEcriture_();
    const int numero = q->Fields(0).AsInteger();
    const int duree = q->Fields(1).AsInteger();
    if (q->Fields(2).AsString().trimmed() == QLatin1String("O"))
        throw ERefusReception(QStringLiteral("La régie est clôturée : l'habilitation ne peut plus être réceptionnée."));
    // The checks of the page, again, on what is committed now.
    TdmRegies regies(dm_, ctx_);
    // The type is read before the sides are written, because ecrireCotes needs to know what the
    // office was, not what this reception makes of it.
    const TypeHabilitation avant = regies.selectTypeHabilVavuv(regie_.VAVUV_ID);
    regie_.NUMERO = numero;
    // The number may have changed since the page was checked, so it is compared with the row of
    // the set once more. An undetermined type (3) falls back on the one that ControlerPage0
    // derived from the accounts.
    if (numero > 0) {
        if (regie_.NUMERO != ets_.REGNUM)
            throw ERefusReception(QStringLiteral("Les fichiers à réceptionner ne correspondent pas au régisseur ") +
                                  regie_.REGISSEUR);
        int type = avant.type;
        if (type == 3) type = regie_.typeHabilitation;
        controlerEtat(type);
    }
    // A number alone does not make an office authorised. Number 12 with a missing duration, read
    // as 0, is still a first reception; number 12 with a duration of 3 is an update.
    const bool premiere = numero < 1 || duree < 1;
    GenreReception genre = premiere ? GenreReception::Premiere : GenreReception::MiseAJour;
    if (!baseCommune()) ecrireEtablissement();
    // The closing is tested before the first reception, so a closed office takes this path even if
    // it was never authorised here. Its sides are not rewritten, and its payment means and natures
    // all become inactive.
    if (ets_.ETSCLOT) {
        genre = GenreReception::Cloture;
        messages_ << dm_.GetMessageTexte(601);
        ecrireBanques();
        supprimerCreances();
        ecrireRegie();
        // A table name cannot be a bound value; the three names come from this fixed list.
        for (const char* table : {"MOYENS_REGLEMENTS_REGIES", "NATURES_RECETTES_REGIES", "NATURES_DEPENSES_REGIES"})
            db::Run(dm_.MyConnection(), QStringLiteral("UPDATE %1 SET ACTIF = 'N' WHERE VAVUV_ID = :r").arg(QLatin1String(table)),
                    {{QStringLiteral("r"), regie_.VAVUV_ID}});
    } else if (premiere) {
        // A first reception fills only the sides that have an account in the set, and has no
        // receivables to remove.
        ecrireRegie();
        ecrireCotes(avant.type, true);
        if (!ets_.C545.isEmpty()) synchroniserNaturesRecettes();
        if (!ets_.C543.isEmpty()) synchroniserNaturesDepenses();
        synchroniserMoyens();
        ecrireBanques();
    } else {
        ecrireBanques();
        // Only a renewed receipts side removes the receivables; an authorisation with advances
        // alone leaves them in place and gives no notice.
        if (!ets_.C545.isEmpty()) {
            messages_ << dm_.GetMessageTexte(600);
            supprimerCreances();
        }
        ecrireRegie();
        ecrireCotes(avant.type, false);
        synchroniserMoyens();
        if (!ets_.C545.isEmpty()) synchroniserNaturesRecettes();
        if (!ets_.C543.isEmpty()) synchroniserNaturesDepenses();
    }
    journaliser(genre);
    t.Commit();
    // The new number and the closed state reach the object in memory only after the commit, so a
    // reception that fails does not show them as acquired.
    regie_.NUMERO = ets_.REGNUM;
    regie_.cloturee = ets_.ETSCLOT;
    return genre;
}

}  // namespace qor::vavuv::receptions
