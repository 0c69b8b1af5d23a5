// The balance extraction: the detailed balance of one value kind written for other tools, as an XML
// extraction (UTF-16, EXTRACTION_QOR envelope) or as a dBase IV table. Both forms carry the same
// lines; a balance at zero writes no file at all.

#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "ledrin/ledger/balances.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::ledrin::ledger {

namespace {

const QString kSucces = QStringLiteral("La balance a été extraite avec succès.");
const QString kZero = QStringLiteral("La balance est à zéro, pas d'extraction.");
const QString kImpossible = QStringLiteral("Création du fichier impossible. Extraction non effectuée.");

using Montants = std::array<Currency, 8>;

// Opening, operation and total debit, the same for the credit, then the two balances.
Montants montantsCompte(const TSommesCompte& s) {
    // A sum the query left empty counts as zero here. The returned order is fixed: slots 0 to 2
    // for the debit, 3 to 5 for the credit, 6 and 7 for the two balances. Both name tables below
    // and the test in mouvemente rely on these positions.
    const Currency dBE = s.debitBE.value_or(Currency()), dOP = s.debitOP.value_or(Currency());
    const Currency cBE = s.creditBE.value_or(Currency()), cOP = s.creditOP.value_or(Currency());
    const Currency d = dBE + dOP, c = cBE + cOP;
    return {dBE, dOP, d, cBE, cOP, c, TdmBalances::Solde(QLatin1Char('D'), d, c),
            TdmBalances::Solde(QLatin1Char('C'), d, c)};
}

// Only the four source amounts are tested, since the other slots derive from them. Equal sides
// still count as movement: a debit of 100 against a credit of 100 is written, although its balance
// is nil.
bool mouvemente(const Montants& m) { return !m[0].isZero() || !m[1].isZero() || !m[3].isZero() || !m[4].isZero(); }

// The balance slots are added like the rest, so the balances of a total are the sums of the
// accounts' balances, not a balance worked out again from the total debit and credit.
void cumuler(Montants& total, const Montants& m) {
    for (size_t i = 0; i < m.size(); ++i) total[i] += m[i];
}

// An amount as a French workstation writes a number under its regional settings, which is what the
// file's readers expect: no grouping, the regional decimal comma (not the program's point), no
// trailing zeros, "0" for zero.
QString texteMontant(Currency c) {
    // The decimal point stops the loop below, so zeros of the whole part survive: "1250.5000"
    // becomes "1250,5", and "100.0000" goes through "100." to "100".
    QString t = c.toString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // A negative amount too small for four decimals can leave a lone signed zero once its decimals
    // are stripped.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Same order as the slots of Montants: element i receives amount i.
const char* const kElementsMontants[8] = {"DEBIT_BILAN_ENTREE",  "DEBIT_OPERATIONS_EXERCICE",
                                          "DEBIT_TOTAL_EXERCICE", "CREDIT_BILAN_ENTREE",
                                          "CREDIT_OPERATIONS_EXERCICE", "CREDIT_TOTAL_EXERCICE",
                                          "SOLDE_DEBITEUR", "SOLDE_CREDITEUR"};
// Same order again. A dBase field name holds at most 10 characters, which rules out the long names
// of the XML form.
const char* const kChampsMontants[8] = {"CGBEDEB", "CGOPDEB", "CGTEDEB", "CGBECRED",
                                        "CGOPCRED", "CGTECRED", "CGSLDEB", "CGSLCRED"};

}  // namespace

// The error is logged, then passed on. Both extraction methods call this outside their try blocks,
// so a failed read reaches their caller as an exception and not as a false result with a message.
std::vector<TSommesCompte> TdmBalances::SelectionExtraction(QChar valeurs) {
    try {
        return SommesComptes(valeurs);
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur à la lecture des enregistrement à extraire : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("(TdmBalance.SelectionExtraction"));
        throw;
    }
}

// One line per account, a total after each class that moved, and a grand total at the end. The
// accounts must arrive grouped by class, because a class is closed as soon as the next account
// bears another one; a class split in two would get two totals.
std::optional<std::vector<TLigneExtraction>> TdmBalances::LignesExtraction(const std::vector<TSommesCompte>& lignes) {
    std::vector<TLigneExtraction> out;
    Montants classe{}, general{};
    // When the first account belongs to a later class, closing class 1 finds no movement and
    // writes nothing.
    QString courante = QStringLiteral("1");
    const auto fermer = [&] {
        if (!mouvemente(classe)) return;
        out.push_back({courante, QString(), classe});
        cumuler(general, classe);
        classe = {};
    };
    for (const TSommesCompte& s : lignes) {
        if (s.classe != courante) {
            fermer();
            courante = s.classe;
        }
        // The account that opens a new class belongs to it like the others.
        if (!s.debitBE && !s.debitOP && !s.creditBE && !s.creditOP) continue;
        // Reached as soon as one of the four sums exists, even at zero: such an account keeps its
        // line, while one with no sum at all is left out.
        const Montants m = montantsCompte(s);
        cumuler(classe, m);
        out.push_back({s.numero, s.libelle, m});
    }
    // No account follows the last class to close it. This must come before the test on the grand
    // total, which is fed only when a class is closed.
    fermer();
    if (!mouvemente(general)) return std::nullopt;
    // Total lines have no label: the account column holds the class for a class total and this
    // word for the grand total.
    out.push_back({QStringLiteral("TCLASSE"), QString(), general});
    return out;
}

void TdmBalances::avertir(const QString& texte, int type) {
    // Stored before the box opens, so the text can already be read while the box waits for an
    // answer.
    dernierMessage_ = texte;
    MessageDlgQOR(texte, static_cast<TMsgDlgType>(type), mbOKOnly, 0);
}

bool TdmBalances::ExtractionExecute(const QString& chemin, QChar valeurs) {
    const auto lignes = LignesExtraction(SelectionExtraction(valeurs));
    if (!lignes) {
        avertir(kZero, mtCustom);
        return false;
    }
    try {
        ExtractionDocument document(ExtractionEnvelope::ForModule(currentProgram().name, session_.etablissementId, AnneeExercice),
                                    QStringLiteral("BALANCE"), QStringLiteral("LIGNES_BALANCE"));
        for (const TLigneExtraction& l : *lignes) {
            ExtractionElement ligne = document.List().Add(QStringLiteral("LIGNE"));
            ligne.AddText(QStringLiteral("COMPTE"), l.compte);
            ligne.AddText(QStringLiteral("LIBELLE"), l.libelle);
            for (size_t i = 0; i < 8; ++i)
                ligne.AddText(QString::fromLatin1(kElementsMontants[i]), texteMontant(l.montants[i]));
        }
        // The file is written only once every line is in the document, and a failure here goes to
        // the same handler as one met while building the lines.
        document.Save(chemin);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // The cause is recognised by the exact wording of the exception. If the writer's text
        // changes, a write error is logged and reported as an impossible creation instead.
        if (texte == QStringLiteral("Erreur d'écriture dans le flux")) {
            avertir(QStringLiteral("Espace disque insuffisant"), mtWarning);
        } else {
            dm_.Log('W', QStringLiteral("LEDRIN : ") + texte, QStringLiteral("TdmBalances.ExtractionExecute"));
            avertir(kImpossible, mtWarning);
        }
        return false;
    }
    avertir(kSucces, mtCustom);
    return true;
}

bool TdmBalances::ExtractionDbfExecute(const QString& chemin, QChar valeurs) {
    const auto lignes = LignesExtraction(SelectionExtraction(valeurs));
    if (!lignes) {
        avertir(kZero, mtCustom);
        return false;
    }
    std::unique_ptr<dbf::DbfTable> table;
    try {
        // The order of the fields gives the indexes used when the records are filled: 0 to 3 for
        // these, 4 to 11 for the amounts.
        std::vector<dbf::DbfField> champs{{QStringLiteral("EXERCICE"), 'N', 15, 0},
                                          {QStringLiteral("CGETAB"), 'C', 8, 0},
                                          {QStringLiteral("CGCOMPTE"), 'C', 10, 0},
                                          {QStringLiteral("CGLIBELLE"), 'C', 30, 0}};
        // Three decimals are kept here, where the XML text carries up to four.
        for (const char* n : kChampsMontants) champs.push_back({QString::fromLatin1(n), 'N', 15, 3});
        table = std::make_unique<dbf::DbfTable>(champs, dbf::DbfLevel::DBase4);
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmBalances.ActionExtraireExecute"));
        avertir(kImpossible, mtWarning);
        return false;
    }
    try {
        for (const TLigneExtraction& l : *lignes) {
            const int r = table->AppendRecord();
            table->SetInteger(r, 0, AnneeExercice);
            table->SetString(r, 1, session_.etablissementId);
            table->SetString(r, 2, l.compte);
            // The label column is 30 characters wide: longer labels are cut there.
            table->SetString(r, 3, l.libelle.left(30));
            for (int i = 0; i < 8; ++i) table->SetCurrency(r, 4 + i, l.montants[static_cast<size_t>(i)]);
        }
        // The table is built in memory and saved in one go, under the name CheminTableDbf derives
        // from the requested path.
        table->Save(CheminTableDbf(chemin));
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        if (texte == QLatin1String("Fichier DBF invalide.")) {
            avertir(QStringLiteral("Espace disque insuffisant"), mtWarning);
        } else {
            dm_.Log('W', QStringLiteral("LEDRIN : ") + texte, QStringLiteral("TdmBalances.ExtractionDbfExecute"));
            avertir(kImpossible, mtWarning);
        }
        return false;
    }
    avertir(kSucces, mtCustom);
    return true;
}

}  // namespace qor::ledrin::ledger
