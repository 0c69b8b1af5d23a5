#include "ledrin/settlement/bank_file_writer.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/dataset.h"
#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// A text field in the file's bytes: every control character made a blank, encoded in CP1252 (a
// character the code page lacks is one "?", whatever its place in Unicode), then blank-filled on the
// right or cut to its width in bytes, so that no value moves the fields after it.
QByteArray texte(const QString& valeur, int largeur) {
    QString propre = valeur;
    for (QChar& c : propre)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) c = QLatin1Char(' ');
    return encodeCodePage(propre, "CP1252").leftJustified(largeur, ' ', true);
}

QByteArray nombre(long long valeur, int largeur) {
    const QByteArray t = QByteArray::number(valeur);
    if (valeur < 0 || t.size() > largeur)
        throw EQorError(L("Le montant %1 ne tient pas dans le fichier de virements.").arg(QString::fromLatin1(t)));
    return t.rightJustified(largeur, '0');
}

QByteArray blancs(int n) { return QByteArray(n, ' '); }

// The account's short name, "BDF" and its branch: common to the header and the total.
QByteArray identification(const TEmetteurBDF& e) {
    return 'L' + texte(e.rib23.mid(15, 6), 6) + texte(e.patronymeAbrege, 13) + blancs(5) + QByteArrayLiteral("BDF") +
           texte(e.guichet, 5).mid(2, 3);
}

}  // namespace

std::vector<TLigneBDF> LignesBDF(db::Dataset& q) {
    const auto t = [&q](int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); };
    std::vector<TLigneBDF> lignes;
    for (q.First(); !q.Eof(); q.Next())
        lignes.push_back({t(0), t(1), t(2), t(3), q.Fields(4).IsNull() ? Currency() : q.Fields(4).AsCurrency(), t(5), t(6), t(7),
                          t(8)});
    q.First();
    return lignes;
}

Currency MontantRegle(Currency montant, QChar zone) { return montant.truncated(zone == QLatin1Char('T') ? 0 : 2); }

long long MontantBDF(Currency montant, QChar zone) {
    return MontantRegle(montant, zone).raw() / (zone == QLatin1Char('T') ? Currency::kScale : Currency::kScale / 100);
}

QByteArray DisquetteBDF(const std::vector<TLigneBDF>& lignes, const TEmetteurBDF& e, const QDate& dateReglement) {
    const QByteArray banque = e.zone == QLatin1Char('D') ? QByteArrayLiteral("45159") : QByteArrayLiteral("30001");
    const QByteArray date = dateReglement.toString(QStringLiteral("ddMMyy")).toLatin1();
    int sequence = 0;
    QByteArray fichier;
    const auto ecrire = [&](const char* code, const QByteArray& corps) {
        const QByteArray enregistrement = QByteArray(code) + nombre(++sequence, 6) +
                                          (qstrcmp(code, "01") == 0 ? QByteArrayLiteral("  ") : QByteArrayLiteral("20")) +
                                          date + QByteArrayLiteral("E0001") + banque + texte(e.guichet, 5) +
                                          texte(e.remettant, 4) + corps;
        // Every field has its width in bytes: a record that would not make 240 is a fault here.
        if (enregistrement.size() != 240)
            throw EQorError(L("Enregistrement %1 de %2 caractères au lieu de 240 : le fichier de virements n'est pas écrit.")
                                .arg(sequence)
                                .arg(enregistrement.size()));
        fichier += enregistrement;
    };
    ecrire("01", identification(e) + blancs(174));
    long long total = 0;
    for (const auto& l : lignes) {
        const long long montant = MontantBDF(l.montant, e.zone);
        total += montant;  // the total is that of the amounts written
        ecrire("04", QByteArrayLiteral("L000000") + texte(e.rib23.mid(10, 11), 11) + texte(l.patronymeAbrege, 13) + blancs(11) +
                         texte(l.rib.mid(0, 5), 5) + texte(l.rib.mid(5, 5), 5) + texte(l.rib.mid(10, 11), 11) +
                         texte(l.nom, 24) + blancs(6) + texte(l.domiciliation, 24) + texte(l.reference, 30) + blancs(2) +
                         (l.origine.trimmed() != QLatin1String("E") ? blancs(2) + texte(l.patronyme, 30)
                                                                    : texte(l.reference2, 32)) +
                         blancs(10) + QByteArrayLiteral("54") + nombre(montant, 12));
    }
    ecrire("09", identification(e) + blancs(162) + nombre(total, 12));
    return fichier;
}

void GenereDisquetteBDF(TdmMain& dm, const std::vector<TLigneBDF>& lignes, const QString& chemin, const TEmetteurBDF& e,
                        const QDate& dateReglement) {
    const auto journal = [&](const QString& texte) {
        dm.Log('I', L("LEDRIN : Erreur lors de la création de la disquette BDF : ") + texte,
               QStringLiteral("TdmReglement.GenereDisquetteBDF"));
    };
    try {
        file::WriteWholeFile(chemin, {DisquetteBDF(lignes, e, dateReglement)});
    } catch (const EQorError& err) {
        journal(err.Message());
        throw;
    } catch (const file::FileWriteError& err) {
        journal(err.text());
        throw;
    }
}

}  // namespace qor::ledrin::settlement
