/*
 * Gives the handover documents their common data and checks: the handover under way and its
 * printed flags, the movements of accounts, and the developments, cash statement and inventory
 * that are set against them. Most ledger figures come from SelectionnerMouvements, which sums
 * debit and credit per account, and CalculerSolde turns such a pair into a balance. The checks of
 * developments are not pure reads: they clear the printed flag of a development that no longer
 * matches, and the one for titles can delete a development. No method opens a transaction, so a
 * caller that needs several writes to stand or fall together must open it.
 */
#include "ledrin/closing/handover/handover_base.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::handover {

namespace {

const QString kEtab = QStringLiteral("ETABLISSEMENT_ID");

// The flag column of each document kind that has one.
QString ColonneFlag(TDocumentPassation d) {
    // The returned name is concatenated into an UPDATE, so it must remain one of these literals.
    // Developments have no column here: their printed flag is on their own rows, set by
    // MajEditeDeveloppement.
    switch (d) {
        case dpBalanceInactive: return QStringLiteral("BALANCE_INACTIVE");
        case dpBalanceGenerale: return QStringLiteral("BALANCE_GENERALE");
        case dpPVCaisse: return QStringLiteral("PV_CAISSE");
        case dpPVRemise: return QStringLiteral("PV_REMISE");
        case dpConcordance: return QStringLiteral("CONCORDANCE");
        case dpInventaire: return QStringLiteral("INVENTAIRE");
        default: return {};
    }
}

// Keeps a null column distinct from a stored 0.
std::optional<int> EntierOuRien(const db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    return f.AsInteger();
}

// Null and blank both become an empty string, so callers have a single case to test.
QString TexteOuVide(const db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); }

// The ledger lines of an establishment's accounts joined to their reference account.
const QString kComptesMouvementes = QStringLiteral(
    "FROM COMPTES_CG C STRAIGHT_JOIN LIGNES_ECRITURES L FORCE INDEX (IX_LIGNES_ECRITURES_BALANCE) "
    "ON L.COMPTE_CG_ID = C.COMPTE_CG_ID "
    "LEFT JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID ");
// Meant to follow kComptesMouvementes, whose alias C it uses. An account without a reference fails
// the EXISTS and therefore counts as general values when the test is negated.
const QString kAvecValin = QStringLiteral(
    "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
    "F.FONCTION_ID = 'VALIN')");

}  // namespace

// Inverse of DocumentDuTag: dpPVRemise gives 7 and 7 gives dpPVRemise back. A new document kind
// must be added to both switches, otherwise it falls back to 0, the tag of the general balance.
int TagDuDocument(TDocumentPassation d) {
    switch (d) {
        case dpBalanceInactive: return 1;
        case dpBalanceGenerale: return 0;
        case dpPVCaisse: return 3;
        case dpPVRemise: return 7;
        case dpConcordance: return 4;
        case dpInventaire: return 2;
        case dpDeveloppement: return 5;
        case dpDeveloppementTitres: return 6;
    }
    return 0;
}

// An unknown tag, 9 for example, gives the general balance, like tag 0.
TDocumentPassation DocumentDuTag(int tag) {
    switch (tag) {
        case 1: return dpBalanceInactive;
        case 2: return dpInventaire;
        case 3: return dpPVCaisse;
        case 4: return dpConcordance;
        case 5: return dpDeveloppement;
        case 6: return dpDeveloppementTitres;
        case 7: return dpPVRemise;
        default: return dpBalanceGenerale;
    }
}

// Reduces the occasion to two headings: 0 stays 0, and any other value, 2 for example, gives 1.
int TagEntete(int occasion) { return occasion == 0 ? 0 : 1; }

// Type 0 is the debit balance, type 1 the credit balance, both never negative, and type 2 the
// signed difference. With debit 30 and credit 100 they give 0, 70 and -70. Any other type gives
// zero.
Currency CalculerSolde(int typeSolde, Currency debit, Currency credit) {
    const Currency zero;
    switch (typeSolde) {
        case 0: return debit > credit ? debit - credit : zero;
        case 1: return credit > debit ? credit - debit : zero;
        case 2: return debit - credit;
        default: return zero;
    }
}

TdmPassationMod::TdmPassationMod(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

db::Connection& TdmPassationMod::connexion() { return dm_.MyConnection(); }

// Reads the handover neither validated nor closed, or nothing when there is none; if several rows
// matched, only the first would be used. With `verrouiller` the row is locked by FOR UPDATE, which
// lasts only as long as the caller's transaction. Fields are read by position, so a column
// inserted in the SELECT shifts every index after it.
std::optional<TPassation> TdmPassationMod::SelectionnerInfoPassation(const QString& etab, bool verrouiller) {
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral("SELECT MOTIF, DATE_REMISE_SERVICE, DATE_JUSTIF_INVENTAIRE, DATE_DEV_CPT_TITRES, "
                       "COMPTABLE_ENTRANT, GRADE_ENTRANT, GRADE_SORTANT, AVANCEMENT, DERNIER_MANDAT, "
                       "DERNIER_BORD_MANDAT, DERNIER_ORDRE_REVERSEMENT, DERNIER_BORD_REVERSEMENT, "
                       "DERNIER_ORDRE_RECETTE, DERNIER_BORD_RECETTE, DERNIER_ORDRE_ANNULL_REC, "
                       "DERNIER_BORD_ANNULL_REC, ANNEE_ACADEMIE, ANNEE_COLLECTIVITE, ANNEE_JUGE, ANNEE_ETAT, "
                       "BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, CONCORDANCE, PV_REMISE, "
                       "PASSATION_ID FROM PASSATIONS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALIDEE = 'N' "
                       "AND PASS_GRP_TERM = 'N'") +
            (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
        {{kEtab, etab}});
    if (q->IsEmpty()) return std::nullopt;
    TPassation p;
    p.etablissementId = etab;
    const QString motif = TexteOuVide(q->Fields(0));
    // The empty case is kept apart because at(0) needs at least one character; a missing reason
    // gives a null QChar.
    p.motif = motif.isEmpty() ? QChar() : motif.at(0);
    // A null date is not assigned, so the member keeps its initial value.
    if (!q->Fields(1).IsNull()) p.dateRemiseService = q->Fields(1).AsDateTime();
    if (!q->Fields(2).IsNull()) p.dateJustifInventaire = q->Fields(2).AsDate();
    if (!q->Fields(3).IsNull()) p.dateDevCptTitres = q->Fields(3).AsDate();
    p.comptableEntrant = TexteOuVide(q->Fields(4));
    p.gradeEntrant = TexteOuVide(q->Fields(5));
    p.gradeSortant = TexteOuVide(q->Fields(6));
    p.avancement = TexteOuVide(q->Fields(7));
    // Columns 8 to 15 in the order of the SELECT: derniers[0] is DERNIER_MANDAT, derniers[1] its
    // slip, and so on to derniers[7], DERNIER_BORD_ANNULL_REC. Null stays without a value, which
    // is not the number 0.
    for (int i = 0; i < 8; ++i) p.derniers[i] = EntierOuRien(q->Fields(8 + i));
    p.anneeAcademie = EntierOuRien(q->Fields(16));
    p.anneeCollectivite = EntierOuRien(q->Fields(17));
    p.anneeJuge = EntierOuRien(q->Fields(18));
    p.anneeEtat = EntierOuRien(q->Fields(19));
    p.balanceGenerale = TexteOuVide(q->Fields(20));
    p.balanceInactive = TexteOuVide(q->Fields(21));
    p.inventaire = TexteOuVide(q->Fields(22));
    p.pvCaisse = TexteOuVide(q->Fields(23));
    p.concordance = TexteOuVide(q->Fields(24));
    p.pvRemise = TexteOuVide(q->Fields(25));
    p.passationId = q->Fields(26).AsLargeInt();
    return p;
}

// Writes "O" or "N" in the document's column. With no handover under way the UPDATE matches no
// row, and nothing reports it to the caller.
void TdmPassationMod::MajFlagEdition(TDocumentPassation document, bool edite, const QString& etab) {
    const QString colonne = ColonneFlag(document);
    // Without this return, a document that has no column would produce an UPDATE with no column
    // name.
    if (colonne.isEmpty()) return;
    // Only the handover under way: a validated or closed one keeps what it was validated with.
    db::Run(connexion(),
            QStringLiteral("UPDATE PASSATIONS SET ") + colonne +
                QStringLiteral(" = :EDITE WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALIDEE = 'N' AND "
                               "PASS_GRP_TERM = 'N'"),
            {{QStringLiteral("EDITE"), edite ? QStringLiteral("O") : QStringLiteral("N")}, {kEtab, etab}});
}

// Returns one total per account, ordered by number. The account must have ledger lines that pass
// the filters, since the join is an inner one: an account that never moved gives no row rather
// than a zero row, and callers have to treat an empty result as zero. The SQL is put together in
// pieces, each ending with a space so that the next one can follow, while the values themselves
// are bound by name.
std::vector<MouvementCompte> TdmPassationMod::SelectionnerMouvements(TypeSelection type, const QString& etab,
                                                                     const QString& valeur, const QString& origine,
                                                                     ClauseMouvements clause) {
    db::NamedValues v{{kEtab, etab}};
    QString sql = QStringLiteral(
                      "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), "
                      "CAST(COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)), C.SUBDIVISION, R.LIBELLE, "
                      "C.COMPTE_REFERENCE_ID, R.NUMERO ") +
                  kComptesMouvementes;
    switch (type) {
        case TypeSelection::Compte:
            sql += QStringLiteral("AND C.COMPTE_CG_ID = :VALEUR ");
            // The account id arrives as text and is bound as a number; text that is not a number
            // becomes 0.
            v.push_back({QStringLiteral("VALEUR"), valeur.toLongLong()});
            break;
        case TypeSelection::Fonction:
            sql += QStringLiteral("AND EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                                  "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = :VALEUR) ");
            v.push_back({QStringLiteral("VALEUR"), valeur});
            break;
        // Both cases bind the same "starts with" pattern; only the negation passed to
        // LikeCondition differs.
        case TypeSelection::Prefixe:
        case TypeSelection::PasPrefixe:
            sql += QStringLiteral("AND ") +
                   db::LikeCondition(QStringLiteral("C.NUMERO"), QStringLiteral("VALEUR"),
                                     type == TypeSelection::PasPrefixe) +
                   QLatin1Char(' ');
            v.push_back({QStringLiteral("VALEUR"), db::LikePattern(valeur, db::LikeMatch::StartsWith)});
            break;
        case TypeSelection::Autorisation:
            sql += QStringLiteral("AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                                  "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = :VALEUR) ");
            v.push_back({QStringLiteral("VALEUR"), valeur});
            break;
        case TypeSelection::Tous: break;
    }
    // An empty origin means no filter at all, so lines without an origin are included too. With a
    // filter, the sums cover only the lines of that origin, not the whole balance of the account.
    if (!origine.isEmpty()) {
        sql += QStringLiteral("AND L.ORIGINE = :ORIGINE ");
        v.push_back({QStringLiteral("ORIGINE"), origine});
    }
    switch (clause) {
        case ClauseMouvements::Aucune: break;
        case ClauseMouvements::ValeursGenerales: sql += QStringLiteral("AND NOT ") + kAvecValin + QLatin1Char(' '); break;
        case ClauseMouvements::ValeursInactives: sql += QStringLiteral("AND ") + kAvecValin + QLatin1Char(' '); break;
    }
    sql += QStringLiteral("GROUP BY C.COMPTE_CG_ID ORDER BY C.NUMERO");
    auto q = db::OpenStatement(connexion(), sql, v);
    std::vector<MouvementCompte> r;
    for (q->First(); !q->Eof(); q->Next()) {
        MouvementCompte m;
        m.compteId = q->Fields(0).AsLargeInt();
        m.numero = TexteOuVide(q->Fields(1));
        m.libelle = TexteOuVide(q->Fields(2));
        m.debit = q->Fields(3).AsCurrency();
        m.credit = q->Fields(4).AsCurrency();
        m.subdivision = TexteOuVide(q->Fields(5)) == QLatin1String("O");
        m.libelleReference = TexteOuVide(q->Fields(6));
        // 0 stands for an account with no reference; the joined label and number are then empty.
        m.referenceId = q->Fields(7).IsNull() ? 0 : q->Fields(7).AsLargeInt();
        m.numeroReference = TexteOuVide(q->Fields(8));
        r.push_back(m);
    }
    return r;
}

// Uses the same join and VALIN test as SelectionnerMouvements, so it is true exactly when the
// ValeursGenerales clause alone would return a row. LIMIT 1 avoids summing anything.
bool TdmPassationMod::ExisteValeursGenerales(const QString& etab) {
    return db::Exists(connexion(), QStringLiteral("SELECT 1 ") + kComptesMouvementes + QStringLiteral("AND NOT ") +
                                        kAvecValin + QStringLiteral(" LIMIT 1"),
                      {{kEtab, etab}});
}

bool TdmPassationMod::ExisteValeursInactives(const QString& etab) {
    return db::Exists(connexion(), QStringLiteral("SELECT 1 ") + kComptesMouvementes + QStringLiteral("AND ") +
                                        kAvecValin + QStringLiteral(" LIMIT 1"),
                      {{kEtab, etab}});
}

// Goes by the first digit of the account number, not by the CLASSE column, and needs at least one
// ledger line.
bool TdmPassationMod::ExisteComptesClasse3(const QString& etab) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 ") + kComptesMouvementes + QStringLiteral("AND C.NUMERO LIKE '3%' LIMIT 1"),
                      {{kEtab, etab}});
}

// -1 means that the account has no development; callers compare with it before they check or
// delete anything.
std::int64_t TdmPassationMod::IdDeveloppement(std::int64_t compteId, bool titres) {
    return db::ScalarInteger(connexion(),
                             titres ? QStringLiteral("SELECT DEVELOPPEMENT_TITRE_ID FROM DEVELOPPEMENTS_TITRES WHERE "
                                                     "COMPTE_CG_ID = :C")
                                    : QStringLiteral("SELECT DEVELOPPEMENT_ID FROM DEVELOPPEMENTS WHERE COMPTE_CG_ID = :C"),
                             {{QStringLiteral("C"), compteId}}, -1);
}

// Signed, debit minus credit, to be compared with a type 2 balance. No development and a
// development without lines both give zero, so existence has to be tested separately.
Currency TdmPassationMod::SoldeDeveloppement(std::int64_t compteId) {
    return db::ScalarCurrency(connexion(),
                              QStringLiteral("SELECT COALESCE(SUM(L.DEBIT), 0) - COALESCE(SUM(L.CREDIT), 0) FROM "
                                             "DEVELOPPEMENTS D JOIN LIGNES_DEVELOPPEMENTS L ON L.DEVELOPPEMENT_ID = "
                                             "D.DEVELOPPEMENT_ID WHERE D.COMPTE_CG_ID = :C"),
                              {{QStringLiteral("C"), compteId}});
}

// Number times unit value, summed over the lines: 10 titles at 15 and 4 at 25 give 250.
Currency TdmPassationMod::MontantDeveloppementTitres(std::int64_t compteId) {
    return db::ScalarCurrency(connexion(),
                              QStringLiteral("SELECT COALESCE(SUM(L.NOMBRE * L.VALEUR_UNITAIRE), 0) FROM "
                                             "DEVELOPPEMENTS_TITRES D JOIN LIGNES_DEVELOPPEMENTS_TITRES L ON "
                                             "L.DEVELOPPEMENT_TITRE_ID = D.DEVELOPPEMENT_TITRE_ID WHERE "
                                             "D.COMPTE_CG_ID = :C"),
                              {{QStringLiteral("C"), compteId}});
}

// Compares the ledger balance with the development to the exact amount. With debit 500 and credit
// 200, either kind must total 300. With debit 200 and credit 500, an ordinary development must
// total -300, but one of titles 0, because only a debit balance is developed in titles. An account
// with neither movements nor development also passes, 0 against 0.
bool TdmPassationMod::ControlerDeveloppement(std::int64_t compteId, const QString& etab, bool titres) {
    const auto m = SelectionnerMouvements(TypeSelection::Compte, etab, QString::number(compteId));
    const Currency debit = m.empty() ? Currency() : m.front().debit;
    const Currency credit = m.empty() ? Currency() : m.front().credit;
    if (titres) return CalculerSolde(0, debit, credit) == MontantDeveloppementTitres(compteId);
    return CalculerSolde(2, debit, credit) == SoldeDeveloppement(compteId);
}

void TdmPassationMod::MajEditeDeveloppement(std::int64_t compteId, bool titres, bool edite) {
    const QString table = titres ? QStringLiteral("DEVELOPPEMENTS_TITRES") : QStringLiteral("DEVELOPPEMENTS");
    db::NamedValues v{{QStringLiteral("EDITE"), edite ? QStringLiteral("O") : QStringLiteral("N")}};
    // An account id of -1 stands for all the developments of the session's establishment, reached
    // through their accounts since the table is filtered by COMPTES_CG. An id that merely means
    // "not found" must not be passed here.
    if (compteId == -1) {
        v.push_back({kEtab, contexte_.etablissementId});
        db::Run(connexion(),
                QStringLiteral("UPDATE ") + table +
                    QStringLiteral(" D JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID SET D.EDITE = :EDITE "
                                   "WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                v);
    } else {
        v.push_back({QStringLiteral("C"), compteId});
        db::Run(connexion(), QStringLiteral("UPDATE ") + table + QStringLiteral(" SET EDITE = :EDITE WHERE COMPTE_CG_ID = :C"),
                v);
    }
}

// The lines go before the development they belong to, so that none is left pointing at a deleted
// one. `id` is the development's own id, as IdDeveloppement returns it, not the account's. These
// are two statements, which only a transaction of the caller makes indivisible.
void TdmPassationMod::SupprimerDeveloppement(bool titres, std::int64_t id) {
    const db::NamedValues v{{QStringLiteral("D"), id}};
    if (titres) {
        db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_DEVELOPPEMENTS_TITRES WHERE DEVELOPPEMENT_TITRE_ID = :D"), v);
        db::Run(connexion(), QStringLiteral("DELETE FROM DEVELOPPEMENTS_TITRES WHERE DEVELOPPEMENT_TITRE_ID = :D"), v);
    } else {
        db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_DEVELOPPEMENTS WHERE DEVELOPPEMENT_ID = :D"), v);
        db::Run(connexion(), QStringLiteral("DELETE FROM DEVELOPPEMENTS WHERE DEVELOPPEMENT_ID = :D"), v);
    }
}

// Returns 1 when all is in order, 0 when the only gap is a ZJUST account with a zero balance and
// no development, and -1 when a required development is missing or does not match. The loop does
// not stop at the first -1, so that the printed flag of every later mismatch is cleared as well.
int TdmPassationMod::ControlerDeveloppementsSoldes(const QString& etab) {
    // The accounts developed: moved, or with a development, whose reference carries ZJUST or SJUST.
    auto q = db::OpenStatement(
        connexion(),
        QStringLiteral(
            "SELECT C.COMPTE_CG_ID, EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
            "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'ZJUST') FROM COMPTES_CG C WHERE C.ETABLISSEMENT_ID = "
            ":ETABLISSEMENT_ID AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
            "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID IN ('ZJUST', 'SJUST')) AND (EXISTS (SELECT 1 FROM "
            "LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = C.COMPTE_CG_ID) OR EXISTS (SELECT 1 FROM DEVELOPPEMENTS D "
            "WHERE D.COMPTE_CG_ID = C.COMPTE_CG_ID)) ORDER BY C.NUMERO"),
        {{kEtab, etab}});
    int resultat = 1;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t compte = q->Fields(0).AsLargeInt();
        const bool zjust = q->Fields(1).AsInteger() != 0;
        const auto m = SelectionnerMouvements(TypeSelection::Compte, etab, QString::number(compte));
        // An account may be listed for its development alone, without ledger lines; its balance is
        // then zero.
        const Currency solde = m.empty() ? Currency() : CalculerSolde(2, m.front().debit, m.front().credit);
        const bool developpe = IdDeveloppement(compte, false) != -1;
        // A balance other than zero, debit or credit, requires a development whether the reference
        // carries ZJUST or SJUST.
        if (solde != Currency()) {
            if (!developpe) {
                resultat = -1;
            } else if (!ControlerDeveloppement(compte, etab, false)) {
                // The document already printed shows figures that no longer agree with the ledger,
                // so it has to count as not printed.
                MajEditeDeveloppement(compte, false, false);
                resultat = -1;
            }
        } else if (!contexte_.exerciceCourant) {
            // Zero balances are looked at only when contexte_.exerciceCourant is false, and then
            // only for ZJUST accounts. A development totalling 50 on an account with no balance
            // gives -1 here; an SJUST account in the same state is passed over.
            if (developpe && zjust && !ControlerDeveloppement(compte, etab, false)) {
                MajEditeDeveloppement(compte, false, false);
                resultat = -1;
            } else if (!developpe && zjust && resultat == 1) {
                // Reached only while the result is still 1, so that this milder outcome never
                // replaces a -1 found on an earlier account.
                resultat = 0;
            }
        }
    }
    return resultat;
}

// Same scale as ControlerDeveloppementsSoldes, except that 0 means here that a development no
// longer needed was deleted, and nothing worse was found. As the check can delete, calling it
// twice may give 0 and then 1.
int TdmPassationMod::ControlerDeveloppementsTitres(const QString& etab) {
    int resultat = 1;
    for (const char* fonction : {"TVALP", "TVALC"}) {
        // The movements are complete in a vector before the loop body runs, so the deletions and
        // updates below do not disturb the reading. An account with both functions is met twice;
        // if its development was deleted the first time, the second finds none and changes
        // nothing.
        for (const MouvementCompte& m :
             SelectionnerMouvements(TypeSelection::Fonction, etab, QString::fromLatin1(fonction))) {
            const std::int64_t id = IdDeveloppement(m.compteId, true);
            const bool developpe = id != -1;
            // Written as credit minus debit so that a zero balance takes this branch too, along
            // with a credit balance.
            if (m.credit - m.debit >= Currency()) {
                // No debit balance: no title is left to develop. The development no window would show
                // any more goes, so that the next check finds the account complete.
                if (developpe) {
                    SupprimerDeveloppement(true, id);
                    // A -1 from an earlier account is kept.
                    if (resultat == 1) resultat = 0;
                }
            } else if (!developpe) {
                // A debit balance with no development of titles: the check fails, and there is no
                // printed flag to clear.
                resultat = -1;
            } else if (!ControlerDeveloppement(m.compteId, etab, true)) {
                MajEditeDeveloppement(m.compteId, true, false);
                resultat = -1;
            }
        }
    }
    return resultat;
}

// Adds number times face value over the cash count of the session's establishment: 3 notes of 20
// and 4 coins of 5 give 80. A null QChar counts all the cash; otherwise only the rows with that
// BILLET_PIECE are summed. No count gives zero.
Currency TdmPassationMod::MontantPVCaisse(QChar billetPiece) {
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    QString sql = QStringLiteral("SELECT COALESCE(SUM(P.NOMBRE * N.VALEUR_UNITAIRE), 0) FROM PVCAISSE P JOIN NUMERAIRES N "
                                 "ON N.NUMERAIRE_ID = P.NUMERAIRE_ID WHERE P.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
    if (!billetPiece.isNull()) {
        sql += QStringLiteral(" AND N.BILLET_PIECE = :BP");
        v.push_back({QStringLiteral("BP"), QString(billetPiece)});
    }
    return db::ScalarCurrency(connexion(), sql, v);
}

// Adds the signed balances of all the accounts with the function, so they can offset each other:
// 100 debit on one and 30 credit on another give 70. No account gives zero.
Currency TdmPassationMod::soldeFonction(const QString& etab, const QString& fonction) {
    Currency s;
    for (const MouvementCompte& m : SelectionnerMouvements(TypeSelection::Fonction, etab, fonction))
        s += CalculerSolde(2, m.debit, m.credit);
    return s;
}

int TdmPassationMod::TypeStructure(const QString& etab) {
    return static_cast<int>(db::ScalarInteger(
        connexion(), QStringLiteral("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
        {{kEtab, etab}}));
}

// An agency is an establishment that names itself in AGENCE_ID.
bool TdmPassationMod::EstAgence(const QString& etab) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND "
                                     "AGENCE_ID = ETABLISSEMENT_ID"),
                      {{kEtab, etab}});
}

Currency TdmPassationMod::SoldeCaisse(bool etabSeul, const QString& etab) {
    // Type 3 has no cash of its own and gives zero, in step with the agency query below, which
    // leaves that type out. When `etabSeul` is false, `etab` is not used: the sum covers the
    // agency of the session. There COALESCE keeps establishments whose type is null, which a bare
    // <> 3 would drop.
    if (etabSeul) return TypeStructure(etab) == 3 ? Currency() : soldeFonction(etab, QStringLiteral("CAISS"));
    // Every establishment of the agency keeping general accounts, budget annexes aside (their cash is
    // their support's).
    return db::ScalarCurrency(
        connexion(),
        QStringLiteral("SELECT COALESCE(SUM(L.DEBIT), 0) - COALESCE(SUM(L.CREDIT), 0) FROM ETABLISSEMENTS E "
                       "JOIN COMPTES_CG C ON C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID JOIN FONCTION_COMPTE F ON "
                       "F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'CAISS' JOIN "
                       "LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE E.AGENCE_ID = :AGENCE AND "
                       "E.COMPTA_GENE = 'O' AND COALESCE(E.TYPE_STRUCTURE, 0) <> 3"),
        {{QStringLiteral("AGENCE"), contexte_.agence}});
}

// For the whole agency this is SoldeCaisse. For one establishment, only mode 'A' gives an amount:
// `etab` then serves to rule out type 3, while the balance is that of the session's establishment.
// In the other cases the result is zero.
Currency TdmPassationMod::SoldeCaisseAgence(bool etabSeul, const QString& etab, QChar mode) {
    if (!etabSeul) return SoldeCaisse(false, etab);
    if (mode == QLatin1Char('A') && TypeStructure(etab) != 3)
        return soldeFonction(contexte_.etablissementId, QStringLiteral("CAISS"));
    return {};
}

// Signed like soldeFonction: a credit balance comes out negative. EstSACD decides which function
// is read, TRSRV or CAISS.
Currency TdmPassationMod::SoldeTresorerie() {
    return soldeFonction(contexte_.etablissementId,
                         contexte_.EstSACD() ? QStringLiteral("TRSRV") : QStringLiteral("CAISS"));
}

// `etabSeul` changes only the ledger side, one establishment or its agency; the cash count is read
// for the session's establishment in both cases. The amounts must be equal, with no tolerance.
bool TdmPassationMod::ControlerPVCaisse(bool etabSeul) {
    return MontantPVCaisse() == SoldeCaisse(etabSeul, contexte_.etablissementId);
}

// Type 'G' is valued line by line, number times unit value; any other type takes the overall value
// stored on the line. A line of 5 at 12 thus counts 60 under 'G', whatever its VALEUR_GLOBALE
// holds.
Currency TdmPassationMod::MontantInventaire(const QString& etab, QChar typeJustif) {
    return db::ScalarCurrency(
        connexion(),
        typeJustif == QLatin1Char('G')
            ? QStringLiteral("SELECT COALESCE(SUM(NOMBRE * VALEUR_UNITAIRE), 0) FROM INVENTAIRES WHERE "
                             "ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND TYPE_JUSTIF = :T")
            : QStringLiteral("SELECT COALESCE(SUM(VALEUR_GLOBALE), 0) FROM INVENTAIRES WHERE ETABLISSEMENT_ID = "
                             ":ETABLISSEMENT_ID AND TYPE_JUSTIF = :T"),
        {{kEtab, etab}, {QStringLiteral("T"), QString(typeJustif)}});
}

// Covers types 'G' and 'H' only; a line with another TYPE_JUSTIF is not in the total.
Currency TdmPassationMod::MontantTotalInventaire(const QString& etab) {
    return MontantInventaire(etab, QLatin1Char('G')) + MontantInventaire(etab, QLatin1Char('H'));
}

// Finds the highest number in the chosen table for the session's establishment. Mandates and
// payment orders are attached to the establishment through their slip, hence the join to
// BORDEREAUX; the other tables carry ETABLISSEMENT_ID themselves.
QString TdmPassationMod::DernierNumero(TableNumero table, const QString& origine) {
    QString sql;
    switch (table) {
        case TableNumero::Mandats:
            sql = QStringLiteral("SELECT MAX(T.NUMERO) FROM MANDATS T JOIN BORDEREAUX B ON B.BORDEREAU_ID = T.BORDEREAU_ID "
                                 "WHERE B.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
        case TableNumero::OrdresPaiements:
            sql = QStringLiteral("SELECT MAX(T.NUMERO) FROM ORDRES_PAIEMENTS T JOIN BORDEREAUX B ON B.BORDEREAU_ID = "
                                 "T.BORDEREAU_ID WHERE B.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
        case TableNumero::OrdresReversement:
            sql = QStringLiteral("SELECT MAX(NUMERO) FROM ORDRES_REVERSEMENT WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
        case TableNumero::OrdresRecettes:
            sql = QStringLiteral("SELECT MAX(NUMERO) FROM ORDRES_RECETTES WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
        case TableNumero::OrdresAnnulRecettes:
            sql = QStringLiteral("SELECT MAX(NUMERO) FROM ORDRES_ANNUL_RECETTES WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
        case TableNumero::Bordereaux:
            sql = QStringLiteral("SELECT MAX(NUMERO) FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            break;
    }
    db::NamedValues v{{kEtab, contexte_.etablissementId}};
    if (!origine.isEmpty()) {
        sql += table == TableNumero::Bordereaux ? QStringLiteral(" AND ORIGINE = :ORIGINE")
                                                : QStringLiteral(" AND B.ORIGINE = :ORIGINE");
        v.push_back({QStringLiteral("ORIGINE"), origine});
    }
    const QString n = db::ScalarString(connexion(), sql, v);
    // With no number found the result is 13 spaces, not an empty string, so a caller that wants to
    // detect this case has to trim before testing.
    return n.isEmpty() ? QString(13, QLatin1Char(' ')) : n;
}

}  // namespace qor::ledrin::handover
