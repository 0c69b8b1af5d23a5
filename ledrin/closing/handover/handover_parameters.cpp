/*
 * Loads, checks and saves the declaration of a handover for the current establishment. Charger
 * works out which handovers are open, fills the dialog's values and takes a fingerprint of the
 * rows behind them. Enregistrer first runs ControlerSaisiePassation, which needs no database, then
 * the private enregistrer, which locks, reads again, compares with what Charger saw and writes the
 * handover, the manager and the agency in one transaction. The ChargementPassation returned by
 * Charger must therefore come back unchanged to Enregistrer. Saving ends by sending back to "N"
 * the printed flags that the new values make out of date.
 */
#include "ledrin/closing/handover/handover_parameters.h"

#include <QRegularExpression>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::handover {

namespace {

// Serves both as the parameter name in the queries and, in the insert, as the name of the column.
const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");

RefusPassation Refus(int n, const char* texte, ChampPassation champ) {
    return {n, QString::fromUtf8(texte), champ};
}

bool Vide(const QString& s) { return s.trimmed().isEmpty(); }

// A number typed in a field: none when empty or unreadable.
std::optional<int> Nombre(const QString& s) {
    // toInt also fails on a number too large for an int, so such a text gives none rather than a
    // truncated value. " 07 " gives 7, "8h" gives none.
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Gives the last digit of the code built by isPassationEnCours: 0 for an opening, 2 for a change
// of map, 1 for any other motif, an empty one included.
int UniteMotif(QChar motif) {
    if (motif == QLatin1Char('O')) return 0;
    if (motif == QLatin1Char('A')) return 2;
    return 1;
}

// The motifs that have an outgoing accountant's grade and a manager to fill in, and whose
// documents must be printed again when the date moves. An opening ('O') is left out of both.
bool ChangementAgentOuCarte(QChar motif) { return motif == QLatin1Char('C') || motif == QLatin1Char('A'); }

// A field left empty, or one Nombre cannot read, is stored as NULL and not as 0, so that Charger
// shows it empty again.
db::Value EntierOuNull(const QString& texte) {
    const auto n = Nombre(texte);
    return n ? db::Value(*n) : db::Value();
}

db::Value DateOuNull(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(); }
// Text is stored trimmed, and blanks alone become NULL; comparisons with stored values must trim
// the typed text the same way.
db::Value TexteOuNull(const QString& t) { return t.trimmed().isEmpty() ? db::Value() : db::Value(t.trimmed()); }

// The one refusal for every conflict met while saving, whether enregistrer finds it by comparing
// identifiers or an exception reports it.
const RefusPassation kModifiee{240,
                               QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre "
                                              "utilisateur et ne peuvent pas être sauvegardées."),
                               ChampPassation::Motif};

}  // namespace

// Tells which tab holds a field, so that a refusal can lead to it. The default is General: a field
// added to the other tab needs its own case here.
OngletPassation OngletDuChamp(ChampPassation champ) {
    switch (champ) {
        case ChampPassation::NoAfcm:
        case ChampPassation::DateAfcm:
        case ChampPassation::AnneeAcademie:
        case ChampPassation::AnneeCollectivite:
        case ChampPassation::AnneeJuge:
        case ChampPassation::DernierMandat:
        case ChampPassation::DernierBordMandat:
        case ChampPassation::DernierOrdreReversement:
        case ChampPassation::DernierBordReversement:
        case ChampPassation::DernierOrdreRecette:
        case ChampPassation::DernierBordRecette:
        case ChampPassation::DernierOrdreAnnulRec:
        case ChampPassation::DernierBordAnnulRec: return OngletPassation::Autres;
        default: return OngletPassation::General;
    }
}

// Returns the first refusal met, or none when the input may be saved. The order of the tests is
// thus the order in which the user sees the messages. Whatever depends on the database or the
// session comes in through the context, which the caller must have filled for the same motif.
std::optional<RefusPassation> ControlerSaisiePassation(const SaisiePassation& s, const ContexteControlePassation& c) {
    const bool ca = ChangementAgentOuCarte(s.motif);
    if (Vide(s.heure)) return Refus(462, "Vous devez renseigner l'heure de la passation.", ChampPassation::Heure);
    if (Vide(s.minute)) return Refus(462, "Vous devez renseigner l'heure de la passation.", ChampPassation::Minute);
    // The field's own check on leaving it, made again: an hour the save cannot store is never stored.
    const auto h = Nombre(s.heure), m = Nombre(s.minute);
    if (!h || *h < 0 || *h > 23)
        return Refus(484, "L'heure que vous avez saisie n'est pas valide.", ChampPassation::Heure);
    if (!m || *m < 0 || *m > 59)
        return Refus(484, "L'heure que vous avez saisie n'est pas valide.", ChampPassation::Minute);
    if (Vide(s.comptableEntrant))
        return Refus(456, "Vous devez renseigner le nom du comptable entrant.", ChampPassation::ComptableEntrant);
    // Required for motifs 'C' and 'A'; an opening may leave it empty.
    if (Vide(s.gradeSortant) && ca)
        return Refus(463, "Vous devez renseigner le grade du comptable sortant.", ChampPassation::GradeSortant);
    // The agency itself is exempt as well as an opening.
    if (Vide(s.gestionnaire) && ca && !c.estAgence)
        return Refus(458, "Vous devez renseigner le nom du gestionnaire.", ChampPassation::Gestionnaire);
    // The sepa setting changes the wording and the message number, not the rule: the
    // representative is required either way.
    if (Vide(s.representant))
        return c.sepa ? Refus(536, "Vous devez renseigner le nom du représentant du DFIP.", ChampPassation::Representant)
                      : Refus(459, "Vous devez renseigner le nom du représentant du TPG.", ChampPassation::Representant);
    if (Vide(s.noAfcm))
        return Refus(481, "Vous devez renseigner les informations de l'inscription AFCM.", ChampPassation::NoAfcm);
    // Validity is tested first, as this date is mandatory. With a working date of 10 March, 10
    // March is accepted and 9 March refused. The three dates tested below may stay empty, and are
    // compared only when valid.
    if (!s.dateRemise.isValid() || s.dateRemise < c.dateTravail)
        return Refus(465, "La date de remise de service doit être postérieure ou égale à la date de travail.",
                     ChampPassation::DateRemise);
    if (s.dateJustifInventaire.isValid() && s.dateJustifInventaire > s.dateRemise)
        return Refus(466,
                     "La date de justification d'inventaire doit être antérieure ou égale à la date de remise de service.",
                     ChampPassation::DateJustifInventaire);
    if (s.dateDevCptTitres.isValid() && s.dateDevCptTitres > s.dateRemise)
        return Refus(467,
                     "La date de développement des comptes Titres doit être antérieure ou égale à la date de remise de "
                     "service.",
                     ChampPassation::DateDevCptTitres);
    if (s.dateAfcm.isValid() && s.dateAfcm > c.dateTravail)
        return Refus(468, "La date AFCM doit être antérieure ou égale à la date de travail.", ChampPassation::DateAfcm);
    // Each year is paired with its field so that one loop can point its refusal at the right
    // place. The pointers refer to the caller's input and are good for this call only.
    const std::pair<const QString*, ChampPassation> annees[] = {{&s.anneeAcademie, ChampPassation::AnneeAcademie},
                                                                {&s.anneeCollectivite, ChampPassation::AnneeCollectivite},
                                                                {&s.anneeJuge, ChampPassation::AnneeJuge}};
    static const QRegularExpression quatreChiffres(QStringLiteral("^[0-9]{4}$"));
    for (const auto& [texte, champ] : annees) {
        const QString a = texte->trimmed();
        if (a.isEmpty()) continue;
        // Four digits are required, and the value must be 1900 or later, with "0000" let through.
        // So "98" and "1899" are refused, "1900" and "0000" accepted.
        if (!quatreChiffres.match(a).hasMatch() || (a.toInt() != 0 && a.toInt() < 1900))
            return Refus(487, "La date saisie n'est pas valide.", champ);
    }
    // A second pass, so that a badly written year in any of the three fields is reported before a
    // year that is too late. toInt can be relied on here because the first pass let through
    // nothing but four digits. With a financial year of 2024, 2024 is accepted and 2025 refused.
    for (const auto& [texte, champ] : annees) {
        const QString a = texte->trimmed();
        if (!a.isEmpty() && a.toInt() > c.anneeExercice)
            return Refus(475,
                         "Les années de présentation des comptes financiers doivent être antérieures ou égales à "
                         "l'exercice traité.",
                         champ);
    }
    // Mandates, reversal orders, revenue orders, cancellations: (order, slip) in turn.
    const ChampPassation bordereaux[] = {ChampPassation::DernierBordMandat, ChampPassation::DernierBordReversement,
                                         ChampPassation::DernierBordRecette, ChampPassation::DernierBordAnnulRec};
    const ChampPassation ordres[] = {ChampPassation::DernierMandat, ChampPassation::DernierOrdreReversement,
                                     ChampPassation::DernierOrdreRecette, ChampPassation::DernierOrdreAnnulRec};
    // The row order of the dialog: mandate, reversal, revenue, cancellation; the fields are stored
    // mandate, its slip, reversal, its slip, revenue, its slip, cancellation, its slip.
    for (int i = 0; i < 4; ++i) {
        // Order i sits at index 2i and its slip at 2i + 1: for i = 2, the revenue order is at 4
        // and its slip at 5. An empty order counts as 0, so slip 1 without an order is refused, as
        // is slip 121 for order 120; equal numbers pass.
        const int ordre = Nombre(s.derniers[2 * i]).value_or(0);
        const auto bord = Nombre(s.derniers[2 * i + 1]);
        if (bord && *bord > ordre)
            return Refus(683, "Le numéro de bordereau ne peut pas être supérieur au numéro de cette nature.",
                         bordereaux[i]);
    }
    // Runs after the loop above has ended, so a slip number that is too high on any row is
    // reported before a missing slip.
    for (int i = 0; i < 4; ++i) {
        if (!Vide(s.derniers[2 * i]) && Vide(s.derniers[2 * i + 1]))
            return Refus(684, "Vous devez renseigner le numéro de bordereau de cette nature.", bordereaux[i]);
        (void)ordres[i];
    }
    if (s.motif == QLatin1Char('A') && c.encaissementsTPEnAttente)
        return Refus(891,
                     "Vous ne pouvez pas effectuer un changement de carte comptable si des encaissements TP sont en "
                     "attente.",
                     ChampPassation::Motif);
    return std::nullopt;
}

TdmParamPassation::TdmParamPassation(TdmMain& dm, const SessionContext& contexte, bool sepa)
    : TdmPassationMod(dm, contexte), sepa_(sepa) {}

// Sums up the open handovers in one number, or -1 when there are none. Tens: 3 when the single
// open handover is the current establishment's, 1 when several are open and the current
// establishment has one not validated, 2 otherwise. Units: the motif, from UniteMotif. Two open
// handovers, the current establishment's own being a change of map not yet validated, give 12; a
// single change of accountant elsewhere gives 21. Charger takes the number apart again, so both
// must change together.
int TdmParamPassation::isPassationEnCours() {
    // Declared outside the try because the rows are read after it; the log entry covers the
    // opening of the query.
    std::unique_ptr<db::Query> q;
    try {
        q = db::OpenStatement(connexion(), QStringLiteral("SELECT ETABLISSEMENT_ID, MOTIF, VALIDEE FROM PASSATIONS WHERE "
                                                          "PASS_GRP_TERM = 'N' ORDER BY PASSATION_ID"));
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("LEDR : Erreur à la lecture des Passations"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.isPassationEnCours"));
        throw;
    }
    if (q->IsEmpty()) return -1;
    struct Ligne {
        QString etab;
        QChar motif;
        bool validee;
    };
    // The rows are copied because their number decides the case before any of them is examined,
    // and they are then gone through again.
    std::vector<Ligne> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString motif = q->Fields(1).AsString();
        lignes.push_back({q->Fields(0).AsString().trimmed(), motif.isEmpty() ? QChar() : motif.at(0),
                          q->Fields(2).AsString() == QLatin1String("O")});
    }
    const QString& courant = contexte_.etablissementId;
    // With a single row the establishment alone decides between 30 and 20; VALIDEE counts only
    // when several are open.
    if (lignes.size() == 1)
        return (lignes.front().etab == courant ? 30 : 20) + UniteMotif(lignes.front().motif);
    // Pointers into lignes, which must not grow from here on. The first match is kept, that is the
    // lowest PASSATION_ID, thanks to the ORDER BY.
    const Ligne* nonValidee = nullptr;
    const Ligne* validee = nullptr;
    for (const Ligne& l : lignes) {
        if (l.etab != courant) continue;
        if (!l.validee && !nonValidee) nonValidee = &l;
        if (l.validee && !validee) validee = &l;
    }
    // A handover still to be validated goes before a validated one, as it is the one the dialog
    // can take up again.
    if (nonValidee) return 10 + UniteMotif(nonValidee->motif);
    if (validee) return 20 + UniteMotif(validee->motif);
    // The current establishment has no open handover: the oldest identifier among the others gives
    // the motif.
    return 20 + UniteMotif(lignes.front().motif);
}

// A failed read is logged and thrown again, so that it cannot pass for "nothing pending" and let a
// change of map through.
bool TdmParamPassation::Existe_EncTP_enAttente() {
    try {
        return db::Exists(connexion(),
                          QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_TP T JOIN ETABLISSEMENTS E ON E.ETAB_ID = T.ETAB_ID "
                                         "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND T.DATE_VALIDATION IS NULL LIMIT 1"),
                          {{kEtab, contexte_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("LEDR : Erreur à la vérification d'encaissements TP en attente"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmParamPassation.Existe_EncTP_enAttente"));
        throw;
    }
}

// Builds the dialog's starting values in layers: the establishment and agency, the last numbers,
// then the handover already declared or the defaults for a new one, and lastly the lock on the
// motif. Later layers overwrite earlier ones, so their order matters. It writes nothing through
// its own statements.
ChargementPassation TdmParamPassation::Charger() {
    dm_.RafraichirInstantane();
    ChargementPassation r;
    SaisiePassation& s = r.saisie;
    r.situation = isPassationEnCours();
    const QString& etab = contexte_.etablissementId;
    auto e = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT E.GESTIONNAIRE, E.COMPTA_BUD, A.REPRESENTANT_TPG, A.NO_AFCM, "
                                              "A.DATE_AFCM, A.GARANTIE_AFCM FROM ETABLISSEMENTS E LEFT JOIN AGENCES A "
                                              "ON A.AGENCE_ID = E.AGENCE_ID WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                               {{kEtab, etab}});
    // Gives an empty text when there is no row or the column is NULL. The LEFT JOIN makes the
    // agency's columns NULL for an establishment without an agency, whose manager is still read.
    const auto texte = [&](int i) { return e->IsEmpty() || e->Fields(i).IsNull() ? QString() : e->Fields(i).AsString().trimmed(); };
    s.gestionnaire = texte(0);
    s.representant = texte(2);
    s.noAfcm = texte(3);
    if (!e->IsEmpty() && !e->Fields(4).IsNull()) s.dateAfcm = e->Fields(4).AsDate();
    if (!e->IsEmpty() && !e->Fields(5).IsNull()) s.garantieAfcm = e->Fields(5).AsCurrency();
    // When COMPTA_BUD is "O" the eight last numbers are read afresh, and those stored with the
    // handover are ignored further down.
    r.numerosDepuisBase = texte(1) == QLatin1String("O");
    if (r.numerosDepuisBase) {
        // Same order as SaisiePassation::derniers: an order at each even index, its slip at the
        // next odd one. The four slips come from one source and are told apart by the code beside
        // it, so moving a line would put a number under the wrong nature.
        const std::pair<TableNumero, const char*> sources[8] = {
            {TableNumero::Mandats, ""},           {TableNumero::Bordereaux, "MD"},
            {TableNumero::OrdresReversement, ""}, {TableNumero::Bordereaux, "RV"},
            {TableNumero::OrdresRecettes, ""},    {TableNumero::Bordereaux, "RC"},
            {TableNumero::OrdresAnnulRecettes, ""}, {TableNumero::Bordereaux, "AR"}};
        for (int i = 0; i < 8; ++i)
            s.derniers[i] = DernierNumero(sources[i].first, QString::fromLatin1(sources[i].second)).trimmed();
    }
    const int unite = r.situation % 10;
    // 32 gives 3 and 12 gives 1: the current establishment's handover is loaded. 21 gives 2, and
    // -1 gives 0 by integer division: both take the branch for a new handover.
    const int dizaine = r.situation / 10;
    if (dizaine == 1 || dizaine == 3) {
        if (const auto p = SelectionnerInfoPassation(etab)) {
            r.passationId = p->passationId;
            // Any motif other than 'O' and 'A' is shown as 'C', in line with UniteMotif.
            s.motif = p->motif == QLatin1Char('O') || p->motif == QLatin1Char('A') ? p->motif : QLatin1Char('C');
            s.dateRemise = p->dateRemiseService.date();
            s.heure = QString::number(p->dateRemiseService.time().hour());
            // Minutes are padded to two digits, hours are not: 9:05 fills "9" and "05". Nombre
            // reads both forms when saving.
            s.minute = QStringLiteral("%1").arg(p->dateRemiseService.time().minute(), 2, 10, QLatin1Char('0'));
            s.dateJustifInventaire = p->dateJustifInventaire;
            s.dateDevCptTitres = p->dateDevCptTitres;
            s.comptableEntrant = p->comptableEntrant;
            s.gradeEntrant = p->gradeEntrant;
            s.gradeSortant = p->gradeSortant;
            s.avancement = p->avancement;
            // An absent number becomes an empty text, not "0". Used for the years and, below, for
            // the stored last numbers.
            const auto annee = [](const std::optional<int>& a) { return a ? QString::number(*a) : QString(); };
            s.anneeAcademie = annee(p->anneeAcademie);
            s.anneeCollectivite = annee(p->anneeCollectivite);
            s.anneeJuge = annee(p->anneeJuge);
            if (!r.numerosDepuisBase)
                for (int i = 0; i < 8; ++i) s.derniers[i] = annee(p->derniers[i]);
        }
    } else {
        s.dateRemise = s.dateJustifInventaire = s.dateDevCptTitres = contexte_.dateTravail;
        // A member establishment starts from the agency's handover when there is one, so that
        // date, time and accountants agree within the group. The agency's passationId is
        // deliberately not taken over: the save compares that identifier with the establishment's
        // own row.
        if (!contexte_.EstAgence()) {
            if (const auto a = SelectionnerInfoPassation(contexte_.agence)) {
                s.dateRemise = a->dateRemiseService.date();
                s.heure = QString::number(a->dateRemiseService.time().hour());
                s.minute = QStringLiteral("%1").arg(a->dateRemiseService.time().minute(), 2, 10, QLatin1Char('0'));
                s.comptableEntrant = a->comptableEntrant;
                s.gradeEntrant = a->gradeEntrant;
                s.gradeSortant = a->gradeSortant;
            }
        }
    }
    // The current establishment joins a change of accountant under way, so the motif is imposed,
    // even over the one just loaded. With 31, its handover is the only open one and the motif
    // stays free.
    if (r.situation == 11 || r.situation == 21) {
        s.motif = QLatin1Char('C');
        r.motifVerrouille = true;
    }
    (void)unite;
    // The reads behind the fingerprint name the columns that the save overwrites and the dialog
    // shows. A column added to the save belongs here too, otherwise another user's change to it
    // would be overwritten unnoticed.
    LecturesEnregistrement lectures{
        {QStringLiteral("SELECT E.GESTIONNAIRE FROM ETABLISSEMENTS E WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
         {{kEtab, etab}}},
        {QStringLiteral("SELECT A.REPRESENTANT_TPG, A.NO_AFCM, A.DATE_AFCM, A.GARANTIE_AFCM FROM AGENCES A JOIN "
                        "ETABLISSEMENTS E ON E.AGENCE_ID = A.AGENCE_ID WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
         {{kEtab, etab}}}};
    // Without a loaded handover there is no row to watch; one that appears meanwhile is caught in
    // enregistrer by comparing identifiers.
    if (r.passationId != 0)
        lectures.push_back({QStringLiteral("SELECT MOTIF, DATE_REMISE_SERVICE, DATE_JUSTIF_INVENTAIRE, DATE_DEV_CPT_TITRES, "
                                           "COMPTABLE_ENTRANT, GRADE_ENTRANT, GRADE_SORTANT, AVANCEMENT, ANNEE_ACADEMIE, "
                                           "ANNEE_COLLECTIVITE, ANNEE_JUGE, DERNIER_MANDAT, DERNIER_BORD_MANDAT, "
                                           "DERNIER_ORDRE_REVERSEMENT, DERNIER_BORD_REVERSEMENT, DERNIER_ORDRE_RECETTE, "
                                           "DERNIER_BORD_RECETTE, DERNIER_ORDRE_ANNULL_REC, DERNIER_BORD_ANNULL_REC FROM "
                                           "PASSATIONS WHERE PASSATION_ID = :PASSATION_ID"),
                            {{QStringLiteral("PASSATION_ID"), r.passationId}}});
    r.empreinte.Charger(connexion(), std::move(lectures));
    return r;
}

// Checks the input, then saves it, and turns conflicts with other users into a refusal the dialog
// can show. Other errors go up to the caller. In read-only mode it returns at once, without
// checking or writing.
ResultatPassation TdmParamPassation::Enregistrer(const ChargementPassation& charge, const SaisiePassation& saisie,
                                                 bool lectureSeule) {
    ResultatPassation r;
    if (lectureSeule) return r;
    dm_.RafraichirInstantane();
    // The && means the pending TP collections are looked up only for a change of map, the one
    // motif whose check uses the answer.
    const ContexteControlePassation cc{contexte_.dateTravail, contexte_.anneeExercice, sepa_, contexte_.EstAgence(),
                                       saisie.motif == QLatin1Char('A') && Existe_EncTP_enAttente()};
    if (auto refus = ControlerSaisiePassation(saisie, cc)) {
        r.refus = refus;
        return r;
    }
    // Each of the four exceptions caught below means that someone else got there first, hence the
    // same answer for them: nothing is reported as saved, and the user is told that the data
    // changed.
    try {
        return enregistrer(charge, saisie);
    } catch (const EEnregistrementModifie&) {
        // Another workstation changed the handover, the manager or the agency since the dialog loaded them.
    } catch (const EConcurrence&) {
    } catch (const db::DbConflict&) {
        // Another user held the establishment past the wait: his save goes first, this one is retried.
    } catch (const db::DbDuplicateKey&) {
        // Another handover was declared under way meanwhile.
    }
    r.refus = kModifiee;
    return r;
}

// Expects input already accepted by ControlerSaisiePassation. Everything that can refuse comes
// before the first write, so the early returns leave without Commit and with nothing written by
// this method.
ResultatPassation TdmParamPassation::enregistrer(const ChargementPassation& charge, const SaisiePassation& saisie) {
    ResultatPassation r;
    const QString& etab = contexte_.etablissementId;
    TransactionGuard tg(dm_);
    // The establishment's row, locked: two users declaring its handover save one after the other, and
    // the second finds the first's row.
    db::Exists(connexion(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
               {{kEtab, etab}});
    // Optional hook, called once the establishment is locked and before the handover is read
    // again.
    if (sonde) sonde();
    const std::optional<TPassation> avant = SelectionnerInfoPassation(etab, true);
    // 0 stands for "no handover". Refused when one was declared since loading (0 against 57), when
    // the loaded one is no longer found, or when another has taken its place.
    if ((avant ? avant->passationId : 0) != charge.passationId) {
        r.refus = kModifiee;
        return r;
    }
    // Must come before the updates below, which change the very columns the fingerprint covers.
    charge.empreinte.Verifier(connexion(), kModifiee.texte);
    // What the main window checked before opening the dialog, read again now that the establishment
    // is held: its minutes validated while its group is still open, another establishment's opening
    // or change of map declared meanwhile. Otherwise a second handover would be declared that the
    // group's closing would close unprinted.
    const struct {
        const char* sql;
        RefusPassation refus;
    } enCours[] = {
        {"SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALIDEE = 'O' AND PASS_GRP_TERM = 'N' "
         "LIMIT 1",
         Refus(519, "Une passation est en cours pour le regroupement.", ChampPassation::Motif)},
        {"SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID <> :ETABLISSEMENT_ID AND MOTIF = 'O' AND VALIDEE = 'N' LIMIT 1",
         Refus(517, "Une passation pour ouverture d'établissement est en cours.", ChampPassation::Motif)},
        {"SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID <> :ETABLISSEMENT_ID AND MOTIF = 'A' AND VALIDEE = 'N' LIMIT 1",
         Refus(522, "Une passation pour changement de carte comptable est en cours.", ChampPassation::Motif)},
    };
    // The first condition that holds gives the message, so the establishment's own validated
    // handover (519) is reported ahead of another's opening (517) or change of map (522).
    for (const auto& c : enCours) {
        if (db::Exists(connexion(), QString::fromUtf8(c.sql), {{kEtab, etab}})) {
            r.refus = c.refus;
            return r;
        }
    }
    // Kept before the agency's update further down replaces it: reinitialiserEditions needs the
    // former name to tell whether it changed. FOR UPDATE holds the row until that update.
    const QString representantAvant = db::ScalarString(
        connexion(),
        QStringLiteral("SELECT A.REPRESENTANT_TPG FROM AGENCES A JOIN ETABLISSEMENTS E ON E.AGENCE_ID = A.AGENCE_ID "
                       "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
        {{kEtab, etab}});
    // "9" and "05" give 09:05:00. Seconds are fixed at zero, so saving the same time again
    // compares equal to the stored one.
    const QDateTime date(saisie.dateRemise, QTime(Nombre(saisie.heure).value_or(0), Nombre(saisie.minute).value_or(0), 0));
    // Each name is both a column and its parameter, which lets the same list feed the update and
    // the insert.
    db::NamedValues v{{QStringLiteral("MOTIF"), QString(saisie.motif)},
                      {QStringLiteral("DATE_REMISE_SERVICE"), date},
                      {QStringLiteral("DATE_JUSTIF_INVENTAIRE"), DateOuNull(saisie.dateJustifInventaire)},
                      {QStringLiteral("DATE_DEV_CPT_TITRES"), DateOuNull(saisie.dateDevCptTitres)},
                      {QStringLiteral("COMPTABLE_ENTRANT"), TexteOuNull(saisie.comptableEntrant)},
                      {QStringLiteral("GRADE_ENTRANT"), TexteOuNull(saisie.gradeEntrant)},
                      {QStringLiteral("GRADE_SORTANT"), TexteOuNull(saisie.gradeSortant)},
                      {QStringLiteral("AVANCEMENT"), TexteOuNull(saisie.avancement)},
                      {QStringLiteral("ANNEE_ACADEMIE"), EntierOuNull(saisie.anneeAcademie)},
                      {QStringLiteral("ANNEE_COLLECTIVITE"), EntierOuNull(saisie.anneeCollectivite)},
                      {QStringLiteral("ANNEE_JUGE"), EntierOuNull(saisie.anneeJuge)}};
    // Same order as SaisiePassation::derniers and as the sources in Charger; the index is the only
    // link between a number and its column.
    const char* const derniers[8] = {"DERNIER_MANDAT",        "DERNIER_BORD_MANDAT",      "DERNIER_ORDRE_REVERSEMENT",
                                     "DERNIER_BORD_REVERSEMENT", "DERNIER_ORDRE_RECETTE", "DERNIER_BORD_RECETTE",
                                     "DERNIER_ORDRE_ANNULL_REC", "DERNIER_BORD_ANNULL_REC"};
    for (int i = 0; i < 8; ++i) v.push_back({QString::fromLatin1(derniers[i]), EntierOuNull(saisie.derniers[i])});
    QString colonnes;
    // Gives "MOTIF = :MOTIF, DATE_REMISE_SERVICE = :DATE_REMISE_SERVICE, ...". Built before
    // PASSATION_ID joins the list, so that the key does not end up among the columns being set.
    for (const auto& nv : v) colonnes += (colonnes.isEmpty() ? QString() : QStringLiteral(", ")) + nv.name + QStringLiteral(" = :") + nv.name;
    std::int64_t id = 0;
    // The update leaves the printed flags as they are; reinitialiserEditions then decides which
    // ones fall.
    if (avant) {
        id = avant->passationId;
        v.push_back({QStringLiteral("PASSATION_ID"), id});
        db::Run(connexion(), QStringLiteral("UPDATE PASSATIONS SET ") + colonnes +
                                 QStringLiteral(", VALIDEE = 'N', PASS_GRP_TERM = 'N' WHERE PASSATION_ID = :PASSATION_ID"),
                v);
    } else {
        id = dm_.GetNewId();
        v.push_back({QStringLiteral("PASSATION_ID"), id});
        v.push_back({kEtab, etab});
        // An opening asks only for its minutes: its other flags stay empty.
        const QString flag = saisie.motif == QLatin1Char('O') ? QStringLiteral("NULL") : QStringLiteral("'N'");
        db::Run(connexion(),
                QStringLiteral("INSERT INTO PASSATIONS SET PASSATION_ID = :PASSATION_ID, ETABLISSEMENT_ID = "
                               ":ETABLISSEMENT_ID, ") +
                    colonnes +
                    QStringLiteral(", VALIDEE = 'N', PASS_GRP_TERM = 'N', PV_REMISE = 'N', BALANCE_GENERALE = %1, "
                                   "BALANCE_INACTIVE = %1, INVENTAIRE = %1, PV_CAISSE = %1, CONCORDANCE = %1")
                        .arg(flag),
                v);
    }
    db::Run(connexion(), QStringLiteral("UPDATE ETABLISSEMENTS SET GESTIONNAIRE = :G WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
            {{QStringLiteral("G"), TexteOuNull(saisie.gestionnaire)}, {kEtab, etab}});
    // Saving a handover marks the agency as registered with the A.F.C.M.; the check has already
    // required the registration number.
    db::Run(connexion(),
            QStringLiteral("UPDATE AGENCES SET REPRESENTANT_TPG = :R, INSCRIT_AFCM = 'O', NO_AFCM = :N, DATE_AFCM = :D, "
                           "GARANTIE_AFCM = :G WHERE AGENCE_ID = :A"),
            {{QStringLiteral("R"), TexteOuNull(saisie.representant)},
             {QStringLiteral("N"), TexteOuNull(saisie.noAfcm)},
             {QStringLiteral("D"), DateOuNull(saisie.dateAfcm)},
             {QStringLiteral("G"), saisie.garantieAfcm},
             {QStringLiteral("A"), contexte_.agence}});
    // Before the Commit, so that the new values and the flags they cancel are stored together.
    reinitialiserEditions(id, avant, representantAvant, saisie, date);
    tg.Commit();
    r.enregistre = true;
    return r;
}

// Sends back to "N" the documents whose content depends on what has just changed. The minutes are
// reset at every save; the others only when an existing handover is modified, by comparing its
// former values with the new ones.
void TdmParamPassation::reinitialiserEditions(std::int64_t passationId, const std::optional<TPassation>& avant,
                                              const QString& representantAvant, const SaisiePassation& s,
                                              const QDateTime& date) {
    const bool ca = ChangementAgentOuCarte(s.motif);
    QStringList remis{QStringLiteral("PV_REMISE")};
    bool developpements = false;
    if (avant) {
        // The time counts as well as the day: moving from 14:00 to 14:30 is enough to require
        // these documents again.
        if (ca && avant->dateRemiseService != date) {
            remis << QStringLiteral("BALANCE_GENERALE") << QStringLiteral("BALANCE_INACTIVE")
                  << QStringLiteral("INVENTAIRE") << QStringLiteral("PV_CAISSE");
            developpements = true;
        }
        // The typed names are trimmed because they are stored trimmed: an added space is not a
        // change.
        if ((ca && avant->comptableEntrant != s.comptableEntrant.trimmed()) ||
            representantAvant.trimmed() != s.representant.trimmed())
            remis << QStringLiteral("BALANCE_GENERALE") << QStringLiteral("BALANCE_INACTIVE");
    }
    // A new handover was inserted with every flag it needs already at "N".
    remis.removeDuplicates();
    // If both the date and the incoming accountant change, the list holds seven names, five once
    // the two balances are no longer repeated, so no column is set twice. It is never empty,
    // PV_REMISE being always there, which keeps the statement valid.
    QString set;
    for (const QString& c : remis) set += (set.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral(" = 'N'");
    db::Run(connexion(), QStringLiteral("UPDATE PASSATIONS SET ") + set + QStringLiteral(" WHERE PASSATION_ID = :P"),
            {{QStringLiteral("P"), passationId}});
    // Only after a change of date; the call is made for both values of its second argument.
    if (developpements) {
        MajEditeDeveloppement(-1, false, false);
        MajEditeDeveloppement(-1, true, false);
    }
}

}  // namespace qor::ledrin::handover
