#include "quiz/question_bank.h"

#include <cstdio>
#include <cstdlib>

namespace quiz {
namespace {

struct Entry {
    std::string_view country;
    std::array<std::string_view, QuestionBank::AnswerCount> answers;
};

// Texts are kept exactly as the quiz has always shown them, its odd spellings included, except
// that its out-of-date facts are corrected: eleven rows ask by today's country name or offer
// today's capital in the band's column (src/quiz/BANK.md lists them, with the sources).
constexpr std::array<Entry, QuestionBank::RowCount> kRows{{
    {"Columbia", {"Bogota", "Tunja", "Medellin", "Cartagena"}},
    {"Brazil", {"Brasilia", "Recife", "Rio De Janeiro", "Sao Paulo"}},
    {"Equador", {"Quito", "Guayaquil", "Cuenca", "Protoviejo"}},
    {"Chile", {"Santiago", "Valparaiso", "Antofagasta", "Osorno"}},
    {"Honduras", {"Teguciagalpa", "Camayagua", "Trujillo", "Tela"}},
    {"Mexico", {"Mexico City", "Mazatlan", "Tampico", "Monterrey"}},
    {"Papua New Guinea", {"Port Moresby", "Madang", "Buna", "Morobe"}},
    {"Cambodia", {"Phnom Penh", "Kampoi", "Kracheh", "Siem Reap"}},
    {"China", {"Beijing", "Hong Kong", "Shantou", "Haikou"}},
    {"India", {"Delhi", "Amravati", "Bombay", "Madras"}},
    {"Afghanistan", {"Kabur", "Herat", "Qandahar", "Ghazni"}},
    {"Russia", {"Moscow", "Samara", "Volgograd", "Chelyabinsk"}},
    {"Iraq", {"Baghdad", "Kirkuk", "Irbil", "Karbala"}},
    {"Oman", {"Muscat", "Sur", "Mirbat", "Matrah"}},
    {"Jordan", {"Amman", "Ma an", "Al Aqabah", "Elaf"}},
    {"Turkey", {"Ankara", "Istanbul", "Izmir", "Adana"}},
    {"Sweden", {"Stockholm", "Uppsala", "Helsingborg", "Goteborg"}},
    {"Latvia", {"Riga", "Kuldiga", "Tukums", "Jelgava"}},
    {"Germany", {"Berlin", "Munich", "Hamburg", "Leipzig"}},
    {"Moldova", {"Chisinau", "Balti", "Tighina", "Comrat"}},
    {"North Macedonia", {"Skopje", "Bitola", "Tetovo", "Prilep"}},
    {"Hungary", {"Budapest", "Pecs", "Gyor", "Miskole"}},
    {"Bosnia Herzegovina", {"Sarajevo", "Mostar", "Banja Luka", "Tuzla"}},
    {"Andorra", {"Andorra la Vella", "Gerona", "Agen", "Tarbes"}},
    {"Belgium", {"Brussels", "Gent", "Brugge", "Antwerp"}},
    {"South Africa", {"Pretoria", "Cape Town", "Durban", "Prot Elizabeth"}},
    {"Madagascar", {"Antananarivo", "Morondava", "Toamasina", "Mahaly"}},
    {"Angola", {"Luanda", "Huambo", "Lobito", "Benguela"}},
    {"Rwanda", {"Kigali", "Astrida", "Bukavu", "Mwanza"}},
    {"Uganda", {"Kampala", "Jinja", "Masindi", "Soroti"}},
    {"Djibouti", {"Djibouti", "Tadjoura", "Seylac", "Asmera"}},
    {"Equatorial Guinea", {"Malabo", "Bata", "Kribi", "Douala"}},
    {"Nigeria", {"Abuja", "Zaria", "Kaduna", "Lagos"}},
    {"Liberia", {"Monrovia", "Greenville", "Harper", "Buchanan"}},
    {"Mali", {"Bamako", "Kayes", "Gao", "Sikasso"}},
    {"Gambia", {"Banjul", "Kaolack", "Boffa", "Koutiala"}},
    {"Algeria", {"Algiers", "Bejaia", "Oran", "Wargla"}},
    {"Seychelles", {"Victoria", "Moroni", "Antsiranana", "Aldabra"}},
    {"Dominican Republic", {"Santo Domingo", "Puerta Plata", "Caballeros", "Sanchez"}},
    {"Bahamas", {"Nassau", "Andros", "San Juan", "Montego Bay"}},
    {"Venuzuela", {"Caracas", "Valenia", "Cumana", "Cabimas"}},
    {"Uruguay", {"Rocha", "Montevideo", "Lucia", "Colonia"}},
    {"Guyana", {"Wismar", "Georgetown", "New Amsterdam", "Skeldon"}},
    {"Panama", {"Colon", "Panama City", "David", "Portobello"}},
    {"El Salvador", {"Santa Ana", "San Salvador", "San Miguel", "Sel Felipe"}},
    {"United States", {"New York", "Washington DC", "San Diego", "Philadelphia"}},
    {"Singapore", {"Binjai", "Singapore", "Bengkalis", "Medan"}},
    {"Vietnam", {"Bien Hoa", "Hanoi", "Da Nang", "Hai Phong"}},
    {"Mongolia", {"Uliastay", "Ulan Bator", "Lun", "Choybalsan"}},
    {"Bangladesh", {"Chittagong", "Dhaka", "Comilla", "Rampur Boalia"}},
    {"Tajikistan", {"Garm", "Dushanbe", "Kurgan Tyube", "Khudzhand"}},
    {"Kyrgystan", {"Andizhand", "Bishkek", "Osh", "Fergana"}},
    {"Kuwait", {"Al Basrah", "Kuwait City", "Bahrain", "Abadan"}},
    {"United Arab Emirates", {"Dubayy", "Abu Dhabi", "Ajman", "Ad Dawhah"}},
    {"Israel", {"Tel Aviv", "Jerusalem", "Haifa", "Gaza"}},
    {"Cyprus", {"Adana", "Nicosia", "Izmir", "Alexandria"}},
    {"Finland", {"Tampere", "Helsinki", "Turku", "Pori"}},
    {"Lithuania", {"Siauliai", "Vilnius", "Klaipeda", "Kaunas"}},
    {"Czech Republic", {"Liberec", "Prague", "Brno", "Linz"}},
    {"Romania", {"Arad", "Bucharest", "Constanta", "Bacau"}},
    {"Albania", {"Durres", "Tirane", "Vlore", "Shkoder"}},
    {"Slovenia", {"Celje", "Ljubljana", "Maribor", "Pula"}},
    {"Liechtenstein", {"Kempten", "Vaduz", "Innsbruck", "Ulm"}},
    {"Spain", {"Valencia", "Madrid", "Barcelona", "Bilbao"}},
    {"Netherlands", {"Zwolle", "Amsterdam", "Arnhem", "Apeldoorn"}},
    {"Lesotho", {"Mbabane", "Maseru", "Maputo", "Mochudi"}},
    {"Zimbabwe", {"Bulawayo", "Harare", "Chivhu", "Shamva"}},
    {"Zambia", {"Mansa", "Lusaka", "Mumbwa", "Mongu"}},
    {"Burundi", {"Bujumbura", "Gitega", "Uvira", "Tabora"}},
    {"Sudan", {"Bur Sudan", "Khartoum", "Omdurman", "Rumbek"}},
    {"Somalia", {"Baraawe", "Mogadishu", "Hargeysa", "Hobyo"}},
    {"Cameroon", {"Douala", "Yaounde", "Foumban", "Kumba"}},
    {"Benin", {"Cotonou", "Porto-Novo", "Save", "Kandi"}},
    {"Cote D'Ivoire", {"Tabou", "Yamoussoukro", "Grand Bassam", "Assini"}},
    {"Niger", {"Zinder", "Niamey", "Tillabery", "Dosso"}},
    {"Guinea-Bissau", {"Buba", "Bissau", "Bolama", "Boffa"}},
    {"Tunisia", {"Sfax", "Tunis", "Sousse", "Gabes"}},
    {"Mauritius", {"Moroni", "Port Louis", "Dzaoudzi", "Hadibu"}},
    {"Haiti", {"Cap Haitien", "Port-au-Prince", "Ponce", "Puerta Plata"}},
    {"Trinidad-Tobago", {"Kingston", "Port of Spain", "Cumana", "Puerto Cabello"}},
    {"Argentina", {"Mar del Plata", "Buenos Aires", "Cordoba", "Santa Fe"}},
    {"Paraguay", {"Villarrica", "Luque", "Asuncion", "Concepcion"}},
    {"Suriname", {"Totness", "Paranam", "Paramaribo", "Moengo"}},
    {"Costa Rica", {"Puntarenas", "Limon", "San Jose", "Heredia"}},
    {"Guatemala", {"Antigua", "Mazatenango", "Guatemala City", "Caban"}},
    {"Canada", {"Montreal", "Calgary", "Ottawa", "Edmonton"}},
    {"Malaysia", {"Keluang", "Bafu Pahat", "Kuala Lumpur", "Mersing"}},
    {"Laos", {"Savarinakhet", "Louangphrabang", "Vientiane", "Meong Sing"}},
    {"Bhutan", {"Dhaka", "Bhatpara", "Thimphu", "Chuking"}},
    {"Sri Lanka", {"Matara", "Galle", "Columbo", "Puttalam"}},
    {"Uzbekistan", {"Bukhara", "Khudzhand", "Tashkent", "Samarkand"}},
    {"Turkmenistan", {"Kushka", "Krasnovodsk", "Ashkhabad", "Nebit-Dag"}},
    {"Saudi Arabia", {"Rafha", "Badanah", "Riyadh", "Tayma"}},
    {"Qatar", {"Bahrain", "Qeshm", "Ad Dawhah", "Jask"}},
    {"Syria", {"Hims", "Aleppo", "Damascus", "As Ladhiqiyah"}},
    {"Iceland", {"Torshavn", "Eskifjordur", "Reykjavik", "Fontur"}},
    {"Denmark", {"Alborg", "Malmo", "Copenhagen", "Torshavn"}},
    {"Belarus", {"Mogilev", "Vitebsk", "Minsk", "Pinsk"}},
    {"Slovakia", {"Miskolc", "Trencin", "Bratislava", "Presov"}},
    {"Bulgaria", {"Burgas", "Shumen", "Sofia", "Silistra"}},
    {"Italy", {"Naples", "Palermo", "Rome", "Livorno"}},
    {"Croatia", {"Rijeka", "Gospic", "Zagreb", "Pula"}},
    {"Switzerland", {"Zurich", "Lausanne", "Bern", "Luzern"}},
    {"Portugal", {"Porto", "Setubal", "Lisbon", "Evora"}},
    {"United Kingdom", {"Portsmouth", "Dover", "London", "Exeter"}},
    {"Eswatini", {"Maputo", "Benoni", "Mbabane", "Maclear"}},
    {"Botswana", {"Ghanzi", "Old Tate", "Gaborone", "Palapye"}},
    {"Malawi", {"Blantyre", "Karonga", "Lilongwe", "Chinteche"}},
    {"Tanzania", {"Tabora", "Dar es Salaam", "Dodoma", "Lindi"}},
    {"Eritrea", {"Mitsiwa", "Akordat", "Asmera", "Adi Ugri"}},
    {"Congo", {"Odessa", "Moba", "Brazzaville", "Ubundu"}},
    {"Central African Republic", {"Fort-Sibut", "Ndele", "Bangui", "Bouar"}},
    {"Togo", {"Grand Popo", "Sokode", "Lome", "Palime"}},
    {"Sierra Leone", {"Moyamba", "Bonthe", "Freetown", "Kabala"}},
    {"Mauritania", {"Kiffa", "Fderik", "Nouakchott", "Nouamrhar"}},
    {"Burkina Faso", {"Dori", "Gaoua", "Ouagadougou", "Tenkododo"}},
    {"Libya", {"Banghazi", "Misratah", "Tripoli", "Al Khums"}},
    {"New Zealand", {"Dunedin", "Greymouth", "Wellington", "Hastings"}},
    {"Jamaica", {"Montego Bay", "Manzanillo", "Kingston", "Nassau"}},
    {"Greenland", {"Sisimiut", "Thule", "Nuuk", "Julianehab"}},
    {"Peru", {"Arequipa", "Chiclayo", "Lima", "Chimbote"}},
    {"Bolivia", {"Reyes", "Trinidad", "Oruro", "La Paz"}},
    {"French Guiana", {"Sinnamary", "St Laurent", "Paramaribo", "Cayenne"}},
    {"Nicaragua", {"Granada", "Leon", "Bluefields", "Managua"}},
    {"Belize", {"Belize City", "Temax", "Pto Barrios", "Belmopan"}},
    {"Australia", {"Sydney", "Hobart", "Brisbane", "Canberra"}},
    {"Thailand", {"Songkhla", "Khon Kaen", "Chiang Mai", "Bangkok"}},
    {"Myanmar", {"Mandalay", "Rangoon", "Pathein", "Naypyidaw"}},
    {"Nepal", {"Darjeeling", "Rampur", "Darbhanga", "Kathmandu"}},
    {"Pakistan", {"Multan", "Lahore", "Karachi", "Islamabad"}},
    {"Kazakstan", {"Turkistan", "Almaty", "Shymkent", "Astana"}},
    {"Iran", {"Esfahan", "Bakhtaran", "Kerman", "Tehran"}},
    {"Yemen", {"Aden", "Shuqrah", "Madinat Ash", "Sanaa"}},
    {"Bahrain", {"Abadan", "Ajman", "Jask", "Manama"}},
    {"Lebanon", {"Sayda", "Damascus", "Tarabulus", "Beirut"}},
    {"Norway", {"Bergen", "Stavanger", "Kristiansund", "Oslo"}},
    {"Estonia", {"Parnu", "Viljandi", "Klaipeda", "Tallinn"}},
    {"Poland", {"Gdansk", "Katowice", "Krakow", "Warsaw"}},
    {"Ukraine", {"Kharkiv", "Donets'k", "Rivne", "Kiev"}},
    {"Greece", {"Patrai", "Volos", "Kavala", "Athens"}},
    {"Austria", {"Innsbruck", "Graz", "Salzburg", "Vienna"}},
    {"Serbia", {"Nove Sad", "Pristina", "Subotica", "Belgrade"}},
    {"France", {"Cherbourg", "Cannes", "Bordeaux", "Paris"}},
    {"Luxembourg", {"Metz", "Koblenz", "Saarbrucken", "Luxembourg"}},
    {"Ireland", {"Cork", "Wexford", "Limerick", "Dublin"}},
    {"Mozambique", {"Beira", "Angoche", "Pebane", "Maputo"}},
    {"Namibia", {"Walvis Bay", "Outjo", "Gibeon", "Windhoek"}},
    {"DR Congo", {"Kole", "Ubundu", "Panda", "Kinshasa"}},
    {"Kenya", {"El Wak", "Mombasa", "Lamu", "Nairobi"}},
    {"Ethiopia", {"Dire Dawa", "Gore", "Dangila", "Addis Ababa"}},
    {"Gabon", {"Oyem", "Mayumba", "Port Gentil", "Libreville"}},
    {"Chad", {"Bousso", "Sarh", "Largeau", "N'Djamena"}},
    {"Ghana", {"Kumasi", "Tarkwa", "Keta", "Accra"}},
    {"Guinea", {"Kankan", "Boffa", "Mamou", "Conakry"}},
    {"Senegal", {"Kaolack", "Rufisque", "Linguere", "Dakar"}},
    {"Morocco", {"Casablanca", "Marrakech", "Tanger", "Rabat"}},
    {"Egypt", {"Alexandria", "Sawhaj", "Dumyat", "Cairo"}},
    {"Puerto Rico", {"Ponce", "Mayaguez", "Caballeros", "San Juan"}},
    {"Cuba", {"Manzanillo", "Santa Clara", "Cardenas", "Havana"}},
    {"North Korea", {"Hamhung", "Dalian", "Lushun", "P'yongyang"}},
    {"South Korea", {"Pusan", "Inchon", "Mokpo", "Seoul"}},
}};

constexpr bool IsCleanText(std::string_view text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
    for (char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && c != ' ' && c != '-' && c != '\'') return false;
    }
    return true;
}

constexpr bool RowsAreWellFormed() {
    for (const Entry& row : kRows) {
        if (!IsCleanText(row.country)) return false;
        for (std::size_t i = 0; i < row.answers.size(); ++i) {
            if (!IsCleanText(row.answers[i])) return false;
            for (std::size_t j = i + 1; j < row.answers.size(); ++j)
                if (row.answers[i] == row.answers[j]) return false;
        }
    }
    return true;
}
static_assert(RowsAreWellFormed(), "every text is clean and every row has four different answers");

const Entry& CheckedRow(Row row) {
    if (row < 0 || row >= QuestionBank::RowCount) {
        std::fprintf(stderr, "globetrek: question bank row %d is outside 0 to %d\n", row,
                     QuestionBank::RowCount - 1);
        std::abort();
    }
    return kRows[static_cast<std::size_t>(row)];
}

}  // namespace

std::string_view QuestionBank::Country(Row row) { return CheckedRow(row).country; }

std::string_view QuestionBank::Answer(Row row, int column) {
    const Entry& entry = CheckedRow(row);
    if (column < 0 || column >= AnswerCount) {
        std::fprintf(stderr, "globetrek: answer column %d is outside 0 to %d\n", column,
                     AnswerCount - 1);
        std::abort();
    }
    return entry.answers[static_cast<std::size_t>(column)];
}

int QuestionBank::RightColumn(Row row) {
    CheckedRow(row);
    if (row < 41) return 0;
    if (row < 81) return 1;
    if (row < 121) return 2;
    return 3;
}

}  // namespace quiz
