#include "mv/utils/MVTimeUtils.h"

#include <algorithm>

namespace F2 {

// The words are data, not translations: they are fixed at build time and kept exactly as
// the client has always shown them, odd spellings included.
const UString MVTimeUtils::monthsEN[12] = { "January", "February", "March", "April", "May", "June", "July", "August",
    "September", "October", "November", "December" };
const UString MVTimeUtils::monthsRU[12] = { "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
    "Сентябрь", "Октябрь", "Ноябрь", "Декабрь" };
const UString MVTimeUtils::monthsES[12] = { "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
    "septiembre", "octubre", "noviembre", "diciembre" };
const UString MVTimeUtils::monthsSV[12] = { "Januari", "Februari", "Mars", "April", "Maj", "Juni", "Juli", "Augusti",
    "September", "Oktober", "November", "December" };
const UString MVTimeUtils::monthsPL[12] = { "Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec", "Lipiec",
    "Sierpień", "Wrzesień", "Październik", "Listopad", "Grudzień" };
const UString MVTimeUtils::monthsDE[12] = { "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
    "September", "Oktober", "November", "Dezember" };
const UString MVTimeUtils::monthsNL[12] = { "Januari", "Februari", "Maart", "April", "Mei", "Juni", "Juli", "Augustus",
    "September", "Oktober", "November", "December" };
const UString MVTimeUtils::monthsFR[12] = { "Janvier", "Février", "Mars", "Avril", "Mai", "Juin", "Juillet", "Août",
    "Septembre", "Octobre", "Novembre", "Décembre" };
const UString MVTimeUtils::monthsIT[12] = { "gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio",
    "agosto", "settembre", "ottobre", "novembre", "dicembre" };
const UString MVTimeUtils::monthsKR[12]
    = { "일월", "이월", "삼월", "사월", "오월", "유월", "칠월", "팔월", "구월", "시월", "십일월", "십이월" };
const UString MVTimeUtils::monthsCN[12]
    = { "一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月" };
const UString MVTimeUtils::monthsPT[12] = { "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
    "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro" };
const UString MVTimeUtils::monthsNO[12] = { "Januar", "Februar", "Mars", "April", "Mai", "Juni", "Juli", "August",
    "September", "Oktober", "November", "Desember" };
const UString MVTimeUtils::monthsTR[12]
    = { "Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran", "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık" };
const UString MVTimeUtils::daysEN[7] = { "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday" };
const UString MVTimeUtils::daysRU[7]
    = { "воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота" };
const UString MVTimeUtils::daysES[7] = { "domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado" };
const UString MVTimeUtils::daysSV[7] = { "söndag", "måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag" };
const UString MVTimeUtils::daysPL[7]
    = { "niedziela", "poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota" };
const UString MVTimeUtils::daysDE[7]
    = { "sonntag", "montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag" };
const UString MVTimeUtils::daysNL[7]
    = { "zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag" };
const UString MVTimeUtils::daysFR[7] = { "dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi" };
const UString MVTimeUtils::daysIT[7] = { "domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato" };
const UString MVTimeUtils::daysKR[7] = { "일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일" };
const UString MVTimeUtils::daysCN[7] = { "周日", "周一", "周二", "周三", "周四", "周五", "周六" };
const UString MVTimeUtils::monthsENShort[12]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const UString MVTimeUtils::monthsRUShort[12]
    = { "Янв", "Фев", "Мар", "Апр", "Май", "Июн", "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек" };
const UString MVTimeUtils::monthsESShort[12]
    = { "ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic" };
const UString MVTimeUtils::monthsSVShort[12]
    = { "Jan", "Feb", "Mar", "Apr", "Maj", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec" };
const UString MVTimeUtils::monthsPLShort[12]
    = { "Sty", "Lut", "Mar", "Kwi", "Maj", "Cze", "Lip", "Sie", "Wrz", "Paź", "Lis", "Gru" };
const UString MVTimeUtils::monthsDEShort[12]
    = { "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez" };
const UString MVTimeUtils::monthsNLShort[12]
    = { "Jan", "Feb", "Mrt", "Apr", "Mei", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec" };
const UString MVTimeUtils::monthsFRShort[12]
    = { "Jan", "Fev", "Mar", "Avr", "Mai", "Juin", "Juil", "Aout", "Sept", "Oct", "Nov", "Dec" };
const UString MVTimeUtils::monthsITShort[12]
    = { "Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic" };
const UString MVTimeUtils::monthsPTShort[12]
    = { "Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez" };
const UString MVTimeUtils::monthsNOShort[12]
    = { "Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Des" };
const UString MVTimeUtils::monthsTRShort[12]
    = { "Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara" };
const UString MVTimeUtils::daysENShort[7] = { "SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT" };
const UString MVTimeUtils::daysRUShort[7] = { "ВС", "ПН", "ВТ", "СР", "ЧТ", "ПТ", "СБ" };
const UString MVTimeUtils::daysESShort[7] = { "DOM", "LUN", "MAR", "MIÉ", "JUE", "VIE", "SÁB" };
const UString MVTimeUtils::daysSVShort[7] = { "SÖN", "MÅN", "TIS", "ONS", "TORS", "FRE", "LÖR" };
const UString MVTimeUtils::daysPLShort[7] = { "NIE", "PON", "WT", "ŚR", "CZW", "PT", "SOB" };
const UString MVTimeUtils::daysDEShort[7] = { "SON", "MON", "DIE", "MIT", "DON", "FRE", "SAM" };
const UString MVTimeUtils::daysNLShort[7] = { "ZO", "MA", "DI", "WO", "DO", "VR", "ZA" };
const UString MVTimeUtils::daysFRShort[7] = { "DIM", "LUN", "MAR", "MER", "JEU", "VEN", "SAM" };
const UString MVTimeUtils::daysITShort[7] = { "DO", "LUN", "MAR", "MER", "GIO", "VEN", "SAB" };
const UString MVTimeUtils::monthsID[12] = { "Januari", "Februari", "Maret", "April", "Mei", "Juni", "Juli", "Agustus",
    "September", "Oktober", "November", "Desember" };
const UString MVTimeUtils::daysID[7] = { "Minggu", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu" };
const UString MVTimeUtils::monthsIDShort[12]
    = { "Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des" };
const UString MVTimeUtils::daysIDShort[7] = { "Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab" };
const UString MVTimeUtils::numbersID[28] = { "nol", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan",
    "sembilan", "puluh", "sebelas", "duabelas", "tigabelas", "empatbelas", "limabelas", "enambelas", "tujuhbelas",
    "delapanbelas", "sembilanbelas", "duapuluh", "tigapuluh", "empatpuluh", "limapuluh", "enampuluh", "tujuhpuluh",
    "delapanpuluh", "sembilanpuluh" };
const UString MVTimeUtils::numbersCN[28]
    = { "零", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二", "十三", "十四", "十五",
          "十六", "十七", "十八", "十九", "二十", "三十", "四十", "五十", "六十", "七十", "八十", "九十" };
const UString MVTimeUtils::numbersKR[28]
    = { "공", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구", "십", "십일", "십이", "십삼", "십사", "십오",
          "십육", "십칠", "십팔", "십구", "이십", "삼십", "사십", "오십", "육십", "칠십", "팔십", "구십" };
const UString MVTimeUtils::numbersEN[28] = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
    "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
    "nineteen", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" };
const UString MVTimeUtils::numbersRU[28] = { "ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь",
    "девять", "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать",
    "семнадцать", "восемнадцать", "девятнадцать", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят",
    "семьдесят", "восемьдесят", "девяносто" };
const UString MVTimeUtils::numbersES[28] = { "cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho",
    "nueve", "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho", "diecinueve",
    "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa" };
const UString MVTimeUtils::numbersSV[28] = { "noll", "ett", "två", "tre", "fyra", "fem", "sex", "sju", "åtta", "nio",
    "tio", "elva", "tolv", "tretton", "fjorton", "femton", "sexton", "sjutton", "arton", "nitton", "tjugo", "trettio",
    "fyrtio", "femtio", "sextio", "sjutio", "åttio", "nittio" };
const UString MVTimeUtils::numbersPL[28] = { "zero", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem",
    "osiem", "dziewięć", "dziesięć", "jedenaście", "dwanaście", "trzynaście", "czternaście", "piętnaście", "szesnaście",
    "siedemnaście", "osiemnaście", "dziewiętnaście", "dwadzieścia", "trzydzieści", "czterdzieści", "pięćdziesiąt",
    "sześćdziesiąt", "siedemdziesiąt", "osiemdziesiąt", "dziewięćdziesiąt" };
const UString MVTimeUtils::numbersDE[28] = { "Null", "Eins", "Zwei", "Drei", "Vier", "Fünf", "Sechs", "Sieben", "Acht",
    "Neun", "Zehn", "Elf", "Zwölf", "Dreizehn", "Vierzehn", "Fünfzehn", "Sechszehn", "Siebzehn", "Achtzehn", "Neunzehn",
    "Zwanzig", "Dreizig", "Vierzig", "Fünfzig", "Sechzig", "Siebzig", "Achtzig", "Neunzig" };
const UString MVTimeUtils::numbersFR[28] = { "Zéro", "Un", "Deux", "Trois", "Quatre", "Cinq", "Six", "Sept", "Huit",
    "Neuf", "Dix", "Onze", "Douze", "Treize", "Quatorze", "Quinze", "Seize", "Dix-sept", "Dix-huit", "Dix-neuf",
    "Vingt", "Trente", "Quarante", "Cinquante", "Soixante", "Soixante-dix", "Quatre-vingt", "Quatre-vingt-dix" };

namespace {

enum class Language { EN, RU, ES, SV, PL, DE, NL, FR, IT, ID, CN, KR, PT, NO, TR };

// Codes compare whole and case-sensitively; Swedish is "se", Chinese "cn", Korean "kr".
Language languageOf(const std::string& code)
{
    struct Entry {
        const char* code;
        Language language;
    };
    static constexpr Entry kCodes[] = {
        { "en", Language::EN },
        { "ru", Language::RU },
        { "es", Language::ES },
        { "se", Language::SV },
        { "pl", Language::PL },
        { "de", Language::DE },
        { "nl", Language::NL },
        { "fr", Language::FR },
        { "it", Language::IT },
        { "id", Language::ID },
        { "cn", Language::CN },
        { "kr", Language::KR },
        { "pt", Language::PT },
        { "no", Language::NO },
        { "tr", Language::TR },
    };
    if (code.size() != 2)
        return Language::EN;
    for (const Entry& entry : kCodes) {
        if (code == entry.code)
            return entry.language;
    }
    return Language::EN;
}

const UString* monthTable(Language language)
{
    switch (language) {
    case Language::RU:
        return MVTimeUtils::monthsRU;
    case Language::ES:
        return MVTimeUtils::monthsES;
    case Language::SV:
        return MVTimeUtils::monthsSV;
    case Language::PL:
        return MVTimeUtils::monthsPL;
    case Language::DE:
        return MVTimeUtils::monthsDE;
    case Language::NL:
        return MVTimeUtils::monthsNL;
    case Language::FR:
        return MVTimeUtils::monthsFR;
    case Language::IT:
        return MVTimeUtils::monthsIT;
    case Language::ID:
        return MVTimeUtils::monthsID;
    case Language::CN:
        return MVTimeUtils::monthsCN;
    case Language::KR:
        return MVTimeUtils::monthsKR;
    case Language::PT:
        return MVTimeUtils::monthsPT;
    case Language::NO:
        return MVTimeUtils::monthsNO;
    case Language::TR:
        return MVTimeUtils::monthsTR;
    case Language::EN:
        break;
    }
    return MVTimeUtils::monthsEN;
}

// Chinese and Korean have no short forms: their full names serve.
const UString* shortMonthTable(Language language)
{
    switch (language) {
    case Language::RU:
        return MVTimeUtils::monthsRUShort;
    case Language::ES:
        return MVTimeUtils::monthsESShort;
    case Language::SV:
        return MVTimeUtils::monthsSVShort;
    case Language::PL:
        return MVTimeUtils::monthsPLShort;
    case Language::DE:
        return MVTimeUtils::monthsDEShort;
    case Language::NL:
        return MVTimeUtils::monthsNLShort;
    case Language::FR:
        return MVTimeUtils::monthsFRShort;
    case Language::IT:
        return MVTimeUtils::monthsITShort;
    case Language::ID:
        return MVTimeUtils::monthsIDShort;
    case Language::CN:
        return MVTimeUtils::monthsCN;
    case Language::KR:
        return MVTimeUtils::monthsKR;
    case Language::PT:
        return MVTimeUtils::monthsPTShort;
    case Language::NO:
        return MVTimeUtils::monthsNOShort;
    case Language::TR:
        return MVTimeUtils::monthsTRShort;
    case Language::EN:
        break;
    }
    return MVTimeUtils::monthsENShort;
}

// Portuguese, Norwegian and Turkish have no weekday words of their own.
const UString* weekDayTable(Language language)
{
    switch (language) {
    case Language::RU:
        return MVTimeUtils::daysRU;
    case Language::ES:
        return MVTimeUtils::daysES;
    case Language::SV:
        return MVTimeUtils::daysSV;
    case Language::PL:
        return MVTimeUtils::daysPL;
    case Language::DE:
        return MVTimeUtils::daysDE;
    case Language::NL:
        return MVTimeUtils::daysNL;
    case Language::FR:
        return MVTimeUtils::daysFR;
    case Language::IT:
        return MVTimeUtils::daysIT;
    case Language::ID:
        return MVTimeUtils::daysID;
    case Language::CN:
        return MVTimeUtils::daysCN;
    case Language::KR:
        return MVTimeUtils::daysKR;
    case Language::EN:
    case Language::PT:
    case Language::NO:
    case Language::TR:
        break;
    }
    return MVTimeUtils::daysEN;
}

const UString* shortWeekDayTable(Language language)
{
    switch (language) {
    case Language::RU:
        return MVTimeUtils::daysRUShort;
    case Language::ES:
        return MVTimeUtils::daysESShort;
    case Language::SV:
        return MVTimeUtils::daysSVShort;
    case Language::PL:
        return MVTimeUtils::daysPLShort;
    case Language::DE:
        return MVTimeUtils::daysDEShort;
    case Language::NL:
        return MVTimeUtils::daysNLShort;
    case Language::FR:
        return MVTimeUtils::daysFRShort;
    case Language::IT:
        return MVTimeUtils::daysITShort;
    case Language::ID:
        return MVTimeUtils::daysIDShort;
    case Language::CN:
        return MVTimeUtils::daysCN;
    case Language::KR:
        return MVTimeUtils::daysKR;
    case Language::EN:
    case Language::PT:
    case Language::NO:
    case Language::TR:
        break;
    }
    return MVTimeUtils::daysENShort;
}

UString monthEntry(const UString* table, int month)
{
    return table[std::clamp(month, 0, 11)];
}

UString weekDayEntry(const UString* table, int weekDay)
{
    return table[std::clamp(weekDay, 0, 6)];
}

// Number words. A table holds 0..19, then the tens 20..90 at 20..27.
struct Words {
    const UString* table;

    const UString& word(int n) const { return table[n]; }
    const UString& tens(int n) const { return table[18 + n / 10]; }
    const UString& units(int n) const { return table[n % 10]; }
};

bool hasUnits(int n)
{
    return n % 10 != 0;
}

// tens + separator + units, or the tens alone for a round number.
UString tensThenUnits(Words w, int n, const UString& separator)
{
    if (!hasUnits(n))
        return w.tens(n);
    return w.tens(n) + separator + w.units(n);
}

UString englishLikeHour(Words w, int n)
{
    return n <= 19 ? w.word(n) : tensThenUnits(w, n, "-");
}

UString englishLikeMinute(Words w, int n, const char* zeroPrefix)
{
    if (n <= 9)
        return UString(zeroPrefix) + w.word(n);
    return englishLikeHour(w, n);
}

// Spanish and Swedish write 21..29 as one word on a fixed stem.
UString stemmedTwenties(Words w, int n, const char* stem, const char* separator)
{
    if (n <= 20)
        return w.word(n);
    if (n <= 29)
        return UString(stem) + w.units(n);
    return tensThenUnits(w, n, separator);
}

UString polishLikeHour(Words w, int n)
{
    if (n <= 20)
        return w.word(n);
    if (n <= 29)
        return w.word(20) + UString(" ") + w.units(n);
    return tensThenUnits(w, n, " ");
}

UString polishLikeMinute(Words w, int n, const char* zeroPrefix)
{
    if (n <= 9)
        return UString(zeroPrefix) + w.word(n);
    if (n <= 19)
        return w.word(n);
    return tensThenUnits(w, n, " ");
}

// The hour form keeps the leading blank before the units word the client has always shown.
UString germanHour(Words w, int n)
{
    if (n <= 20)
        return w.word(n);
    UString text = hasUnits(n) ? UString(" ") + w.units(n) : UString();
    return text + UString("und") + w.tens(n);
}

UString germanMinute(Words w, int n)
{
    if (n <= 19)
        return w.word(n);
    if (!hasUnits(n))
        return w.tens(n);
    return w.units(n) + UString("und") + w.tens(n);
}

UString frenchHour(Words w, int n)
{
    if (n <= 20)
        return w.word(n);
    if (n % 10 == 1)
        return w.tens(n) + UString(" et ") + w.units(n);
    return tensThenUnits(w, n, "-");
}

UString frenchMinute(Words w, int n)
{
    if (n <= 9)
        return UString("zéro-") + w.word(n);
    if (n <= 19)
        return w.word(n);
    if (n == 20)
        return w.tens(n);
    return frenchHour(w, n);
}

enum class Unit { Hour, Minute };

UString numberName(int n, const std::string& language, Unit unit)
{
    // The tables cover 0..99 only.
    if (n < 0 || n > 99)
        return {};
    const bool hour = unit == Unit::Hour;
    switch (languageOf(language)) {
    case Language::RU: {
        Words w { MVTimeUtils::numbersRU };
        return hour ? englishLikeHour(w, n) : englishLikeMinute(w, n, "ноль-");
    }
    case Language::ES:
        return stemmedTwenties(Words { MVTimeUtils::numbersES }, n, "venti", "-y-");
    case Language::SV:
        return stemmedTwenties(Words { MVTimeUtils::numbersSV }, n, "tjugo", "-");
    case Language::PL: {
        Words w { MVTimeUtils::numbersPL };
        return hour ? polishLikeHour(w, n) : polishLikeMinute(w, n, "zero-");
    }
    case Language::ID: {
        Words w { MVTimeUtils::numbersID };
        return hour ? polishLikeHour(w, n) : polishLikeMinute(w, n, "nol-");
    }
    case Language::DE: {
        Words w { MVTimeUtils::numbersDE };
        return hour ? germanHour(w, n) : germanMinute(w, n);
    }
    case Language::FR: {
        Words w { MVTimeUtils::numbersFR };
        return hour ? frenchHour(w, n) : frenchMinute(w, n);
    }
    default:
        break;
    }
    Words w { MVTimeUtils::numbersEN };
    return hour ? englishLikeHour(w, n) : englishLikeMinute(w, n, "zero-");
}

} // namespace

UString MVTimeUtils::getMonthName(int month, const std::string& language)
{
    return monthEntry(monthTable(languageOf(language)), month);
}

UString MVTimeUtils::getMonthNameShort(int month, const std::string& language)
{
    return monthEntry(shortMonthTable(languageOf(language)), month);
}

std::string MVTimeUtils::getMonthName(const date::month& month, const std::string& language)
{
    return getMonthName(static_cast<int>(static_cast<unsigned>(month)) - 1, language).toUtf8();
}

std::string MVTimeUtils::getMonthNameShort(const date::month& month, const std::string& language)
{
    return getMonthNameShort(static_cast<int>(static_cast<unsigned>(month)) - 1, language).toUtf8();
}

UString MVTimeUtils::getWeekDayName(int weekDay, const std::string& language)
{
    return weekDayEntry(weekDayTable(languageOf(language)), weekDay);
}

UString MVTimeUtils::getWeekDayNameShort(int weekDay, const std::string& language)
{
    return weekDayEntry(shortWeekDayTable(languageOf(language)), weekDay);
}

UString MVTimeUtils::getHourName(int hour, const std::string& language)
{
    return numberName(hour, language, Unit::Hour);
}

UString MVTimeUtils::getMinuteName(int minute, const std::string& language)
{
    return numberName(minute, language, Unit::Minute);
}

} // namespace F2
