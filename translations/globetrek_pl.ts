<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>Captions</name>
    <message>
        <source>Brindlewood Presents   -   Frostmarch   -   Globetrek</source>
        <extracomment>The window&apos;s title bar on the title screen, the quiz screen and the victory card. The names stay as they are.</extracomment>
        <translation>Brindlewood przedstawia   -   Frostmarch   -   Globetrek</translation>
    </message>
    <message>
        <source>About Brindlewood</source>
        <extracomment>The About card&apos;s title bar.</extracomment>
        <translation>O firmie Brindlewood</translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Sounds</source>
        <extracomment>The menu that turns the sleigh bells of a right answer on and off.</extracomment>
        <translation>Dźwięki</translation>
    </message>
    <message>
        <source>On</source>
        <extracomment>In the menu Sounds: the bells ring.</extracomment>
        <translation>Włączone</translation>
    </message>
    <message>
        <source>Off</source>
        <extracomment>In the menu Sounds: the bells are silent.</extracomment>
        <translation>Wyłączone</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Pomoc</translation>
    </message>
    <message>
        <source>About</source>
        <extracomment>In the menu Info: shows the card of who made the game.</extracomment>
        <translation>O grze</translation>
    </message>
</context>
<context>
    <name>QuizScreen</name>
    <message>
        <source>What is the capital of </source>
        <extracomment>The question&apos;s fixed words above the country, which shows below them in the form the sentence needs (fr &quot;de l&apos;Autriche&quot;, de &quot;von Österreich&quot;, pl &quot;Austrii&quot;): so no &quot;de&quot;, &quot;von&quot; here. No question mark: the country ends the question.</extracomment>
        <translation>Jaka jest stolica </translation>
    </message>
    <message>
        <source>Home</source>
        <extracomment>The button that leaves the game for the title screen. Short: a small button.</extracomment>
        <translation>Początek</translation>
    </message>
    <message>
        <source>Next</source>
        <extracomment>The button that asks the next question. Short: it fits a small button in big letters.</extracomment>
        <translation>Dalej</translation>
    </message>
    <message>
        <source>%1</source>
        <extracomment>The country label, below the question&apos;s fixed words. %1 is the country in the form the sentence needs (fr &quot;de l&apos;Autriche&quot;, de &quot;von Österreich&quot;, pl &quot;Austrii&quot;). English shows it alone; a language whose fixed words open a question ends it here (&quot;%1?&quot;).</extracomment>
        <translation>%1?</translation>
    </message>
</context>
<context>
    <name>SpokenWords</name>
    <message>
        <source>What is the capital of %1?</source>
        <extracomment>The question, as said. %1 is the country in the form the quiz screen shows below the question&apos;s fixed words: fr &quot;de l&apos;Autriche&quot;, de &quot;von Österreich&quot;, pl &quot;Austrii&quot;.</extracomment>
        <translation>Jaka jest stolica %1?</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <extracomment>The right answers so far (%1) out of the number that wins (%2): &quot;5 of 24&quot;.</extracomment>
        <translation>%1 z %2</translation>
    </message>
    <message>
        <source>Right! %1. %2.</source>
        <extracomment>After a right answer: the praise, then the city (%1), then the right answers so far (%2: &quot;5 of 24&quot;).</extracomment>
        <translation>Dobrze! %1. %2.</translation>
    </message>
    <message>
        <source>The capital of %1 is %2.</source>
        <extracomment>After a wrong answer. %1 is the country in the same form as in the question (fr &quot;de l&apos;Autriche&quot;, de &quot;von Österreich&quot;, pl &quot;Austrii&quot;), %2 the right city.</extracomment>
        <translation>Stolicą %1 jest %2.</translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <extracomment>A screen reader&apos;s &quot;where am I&quot; on a city: the city (%1), its place (%2) among the four (%3): &quot;Vienna, 4 of 4&quot;.</extracomment>
        <translation>%1, %2 z %3</translation>
    </message>
    <message>
        <source>the right answer</source>
        <extracomment>What a screen reader says after the city that is the right answer, once answered.</extracomment>
        <translation>dobra odpowiedź</translation>
    </message>
    <message>
        <source>Brindlewood presents Globetrek. Press any key to fly round the world!</source>
        <extracomment>The title card&apos;s words, written to be heard: what the card&apos;s picture says, without &quot;:&quot;, &quot;-&quot; or &quot;©&quot;, which a screen reader would name.</extracomment>
        <translation>Brindlewood przedstawia Globetrek. Naciśnij dowolny klawisz i leć dookoła świata!</translation>
    </message>
    <message>
        <source>Globetrek quiz</source>
        <extracomment>The quiz screen&apos;s name, as a screen reader says it when the screen appears. No &quot;-&quot;.</extracomment>
        <translation>Gra Globetrek</translation>
    </message>
    <message>
        <source>You won!</source>
        <extracomment>The victory card&apos;s words, as its picture shows them. Short: said whole in 2 seconds.</extracomment>
        <translation>Brawo!</translation>
    </message>
    <message>
        <source>Next</source>
        <extracomment>Said when the pointer rests on the Next button: its caption, as the button shows it.</extracomment>
        <translation>Dalej</translation>
    </message>
    <message>
        <source>Home. Ends the game.</source>
        <extracomment>Said when the pointer rests on the Home button: its caption, then what it does.</extracomment>
        <translation>Początek. Kończy grę.</translation>
    </message>
    <message>
        <source>Sounds on.</source>
        <extracomment>Said when Sounds, On is chosen: the bells are on again.</extracomment>
        <translation>Dźwięki włączone.</translation>
    </message>
    <message>
        <source>Sounds off.</source>
        <extracomment>Said when Sounds, Off is chosen: the bells are off.</extracomment>
        <translation>Dźwięki wyłączone.</translation>
    </message>
    <message>
        <source>About Globetrek. To go back, press Alt F4.</source>
        <extracomment>The About card&apos;s first words, written to be heard: what it is and how to leave it (Alt+F4, said &quot;Alt F4&quot;). No &quot;:&quot;, &quot;-&quot; or &quot;©&quot;.</extracomment>
        <translation>O grze Globetrek. Aby wrócić, naciśnij Alt F4.</translation>
    </message>
    <message>
        <source>Made by Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. hello@brindlewood.example.org. Telephone 555 0142. Programming, the Globetrek team.</source>
        <extracomment>The About card&apos;s details, read only when a screen reader asks (its review): what the card&apos;s picture says. The names, the address, the e-mail and the number stay as they are. No &quot;:&quot;, &quot;-&quot; or &quot;©&quot;.</extracomment>
        <translation>Stworzyła ją firma Brindlewood, 7 Tinsel Lane, Snowdrift Hollow, Frostmarch FM1 2XM. hello@brindlewood.example.org. Telefon 555 0142. Programowanie, zespół Globetrek.</translation>
    </message>
</context>
</TS>
