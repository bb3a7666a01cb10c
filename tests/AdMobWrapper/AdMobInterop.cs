// Writes and reads ads settings streams with the .NET binary formatter, for the interop test.
// Compiled into an assembly named as the game's script assembly is, so that the class resolves
// from the library name a real settings stream carries.
//   mono Assembly-CSharp.exe write CASES DIR   per case DIR/NAME.bin (default type style) and
//                                              DIR/NAME.twn.bin ("types when needed"), plus
//                                              streams of other roots
//   mono Assembly-CSharp.exe read CASES DIR    reads DIR/NAME.bin per case, prints each record
// CASES holds, per case: "case NAME SHARE", then the thirteen members in declaration order,
// one per line: a bool as 0/1, a string as "-" (null) or "=" + hex of its UTF-8 bytes, an
// array as "-" (null) or its length followed by one string line per entry. SHARE 1 makes equal
// strings one object and equal arrays one array, as interned literals would be.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace AdMobWrapper
{
    [Serializable]
    public class AdMobData
    {
        public bool Enabled = true;
        public bool TestMode = false;
        public string rating;
        public bool childContent = false;
        public bool debugMode = false;
        public string[] AndroidRewardVideoId = new string[1];
        public string[] iOSRewardVideoId = new string[1];
        public string[] AndroidBannersId = new string[1];
        public string[] iOSBannersId = new string[1];
        public string[] AndroidInterstitialId = new string[1];
        public string[] iOSInterstitialId = new string[1];
        public string androidAppId;
        public string iOSAppId;
    }

    // Same members, other class name: a reader must refuse it.
    [Serializable]
    public class AdMobSettings
    {
        public bool Enabled = true;
        public bool TestMode = false;
        public string rating;
        public bool childContent = false;
        public bool debugMode = false;
        public string[] AndroidRewardVideoId = new string[1];
        public string[] iOSRewardVideoId = new string[1];
        public string[] AndroidBannersId = new string[1];
        public string[] iOSBannersId = new string[1];
        public string[] AndroidInterstitialId = new string[1];
        public string[] iOSInterstitialId = new string[1];
        public string androidAppId;
        public string iOSAppId;
    }

    public static class Interop
    {
        class Case { public string Name; public bool Share; public AdMobData Data = new AdMobData(); }

        static string[] lines;
        static int at;
        static Dictionary<string, string> strings;
        static List<string[]> arrays;

        static string Next() { return lines[at++]; }

        static string ReadString(bool share)
        {
            string l = Next();
            if (l == "-") return null;
            string hex = l.Substring(1);
            var b = new byte[hex.Length / 2];
            for (int i = 0; i < b.Length; i++) b[i] = Convert.ToByte(hex.Substring(2 * i, 2), 16);
            string s = new UTF8Encoding(false, true).GetString(b);
            if (!share) return s;
            string existing;
            if (strings.TryGetValue(s, out existing)) return existing;
            strings[s] = s;
            return s;
        }

        static string[] ReadArray(bool share)
        {
            string l = Next();
            if (l == "-") return null;
            var a = new string[int.Parse(l)];
            for (int i = 0; i < a.Length; i++) a[i] = ReadString(share);
            if (!share) return a;
            foreach (var other in arrays)
            {
                if (other.Length != a.Length) continue;
                bool same = true;
                for (int i = 0; i < a.Length && same; i++) same = object.ReferenceEquals(other[i], a[i]);
                if (same) return other;
            }
            arrays.Add(a);
            return a;
        }

        static bool ReadBool() { return Next() == "1"; }

        static List<Case> ReadCases(string path)
        {
            lines = File.ReadAllLines(path);
            at = 0;
            var cases = new List<Case>();
            while (at < lines.Length)
            {
                string[] head = Next().Split(' ');
                var c = new Case { Name = head[1], Share = head[2] == "1" };
                strings = new Dictionary<string, string>();
                arrays = new List<string[]>();
                var d = c.Data;
                d.Enabled = ReadBool();
                d.TestMode = ReadBool();
                d.rating = ReadString(c.Share);
                d.childContent = ReadBool();
                d.debugMode = ReadBool();
                d.AndroidRewardVideoId = ReadArray(c.Share);
                d.iOSRewardVideoId = ReadArray(c.Share);
                d.AndroidBannersId = ReadArray(c.Share);
                d.iOSBannersId = ReadArray(c.Share);
                d.AndroidInterstitialId = ReadArray(c.Share);
                d.iOSInterstitialId = ReadArray(c.Share);
                d.androidAppId = ReadString(c.Share);
                d.iOSAppId = ReadString(c.Share);
                cases.Add(c);
            }
            return cases;
        }

        static void Write(string path, object graph, FormatterTypeStyle style = FormatterTypeStyle.TypesAlways)
        {
            var formatter = new BinaryFormatter();
            formatter.TypeFormat = style;
            using (var f = File.Create(path)) formatter.Serialize(f, graph);
        }

        static void PrintString(StringBuilder o, string s)
        {
            if (s == null) { o.Append("-\n"); return; }
            o.Append('=');
            foreach (byte b in new UTF8Encoding(false, true).GetBytes(s)) o.Append(b.ToString("x2"));
            o.Append('\n');
        }

        static void PrintArray(StringBuilder o, string[] a)
        {
            if (a == null) { o.Append("-\n"); return; }
            o.Append(a.Length).Append('\n');
            foreach (var s in a) PrintString(o, s);
        }

        static void Print(StringBuilder o, string name, AdMobData d)
        {
            o.Append("case ").Append(name).Append(" 0\n");
            o.Append(d.Enabled ? "1\n" : "0\n");
            o.Append(d.TestMode ? "1\n" : "0\n");
            PrintString(o, d.rating);
            o.Append(d.childContent ? "1\n" : "0\n");
            o.Append(d.debugMode ? "1\n" : "0\n");
            PrintArray(o, d.AndroidRewardVideoId);
            PrintArray(o, d.iOSRewardVideoId);
            PrintArray(o, d.AndroidBannersId);
            PrintArray(o, d.iOSBannersId);
            PrintArray(o, d.AndroidInterstitialId);
            PrintArray(o, d.iOSInterstitialId);
            PrintString(o, d.androidAppId);
            PrintString(o, d.iOSAppId);
        }

        public static int Main(string[] args)
        {
            if (args.Length != 3) { Console.Error.WriteLine("usage: write|read CASES DIR"); return 2; }
            var cases = ReadCases(args[1]);
            string dir = args[2];
            if (args[0] == "write")
            {
                foreach (var c in cases)
                {
                    Write(Path.Combine(dir, c.Name + ".bin"), c.Data);
                    Write(Path.Combine(dir, c.Name + ".twn.bin"), c.Data, FormatterTypeStyle.TypesWhenNeeded);
                }
                var other = new AdMobSettings();
                other.rating = "G";
                Write(Path.Combine(dir, "other-class.bin"), other);
                Write(Path.Combine(dir, "string-root.bin"), "AdMobWrapper.AdMobData");
                Write(Path.Combine(dir, "array-root.bin"), new string[] { "a", null });
                return 0;
            }
            if (args[0] == "read")
            {
                var o = new StringBuilder();
                foreach (var c in cases)
                {
                    using (var f = File.OpenRead(Path.Combine(dir, c.Name + ".bin")))
                    {
                        object root = new BinaryFormatter().Deserialize(f);
                        var d = root as AdMobData;
                        if (d == null) { Console.Error.WriteLine(c.Name + ": root is " + (root == null ? "null" : root.GetType().FullName)); return 1; }
                        Print(o, c.Name, d);
                    }
                }
                var stdout = Console.OpenStandardOutput();
                var bytes = Encoding.ASCII.GetBytes(o.ToString());
                stdout.Write(bytes, 0, bytes.Length);
                return 0;
            }
            Console.Error.WriteLine("unknown mode " + args[0]);
            return 2;
        }
    }
}
