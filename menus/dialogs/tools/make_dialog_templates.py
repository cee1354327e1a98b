#!/usr/bin/python3
"""Writes the templates of the menus' parent dialogs and their showcase scene:

  assets/prefab/Settings.json, RatingAppModal.json, MoreGamesModal.json, DrawingGameAppDialog.json,
  TumblewickModal.json, assets/prefab/tests/moreGames/App*.json (the example app list),
  assets/animations/menu_dialogs/RatingStars*.json (the stars' idle animation) and
  assets/scenes/tests/MenuDialogsShowcase.json.

The files are the source of truth once written; this script keeps their layout consistent (eleven language
tiles, five stars, six app places) when it has to change. Run it with Debian's interpreter from the repository:
  /usr/bin/python3 menus/dialogs/tools/make_dialog_templates.py
"""
import json
import os

A = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets"))

def rt(pos=None, size=None, **kw):
    d = {"type": "RectTransform"}
    if pos is not None: d["anchoredPosition"] = pos
    if size is not None: d["sizeDelta"] = size
    d.update(kw)
    return d

def img(sprite, **kw):
    d = {"type": "Image", "sprite": {"sprite": sprite}}
    d.update(kw)
    return d

def text(t, size, color="#1B2A6B", key=None, font=None, **kw):
    comps = []
    d = {"type": "Text", "text": t, "fontSize": size, "color": color, "raycastTarget": False}
    if font: d["font"] = {"font": font}
    d.update(kw)
    comps.append(d)
    if key: comps.append({"type": "LocalizedText", "Identifier": key})
    return comps

def obj(name, comps, children=None, **kw):
    o = {"name": name}
    o.update(kw)
    o["components"] = comps
    if children: o["children"] = children
    return o

def button(target, method, arg=None, component=None, transition=None):
    call = {"target": target, "method": method}
    if component: call["component"] = component
    if arg is not None: call["arg"] = arg
    d = {"type": "Button", "onClick": [call]}
    if transition is not None: d["transition"] = transition
    return d

def write(path, objects):
    with open(os.path.join(A, path), "w", encoding="utf-8") as f:
        json.dump({"objects": objects}, f, ensure_ascii=False, indent=2)
        f.write("\n")

def backdrop(color="#14204ACC"):
    return obj("Backdrop", [rt(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]), img("ui/white", color=color)])

# ---------------- Settings ----------------
LANGS = [("ar", "العربية"), ("de", "Deutsch"), ("en", "English"), ("es", "Español"), ("fr", "Français"),
         ("id", "Bahasa Indonesia"), ("it", "Italiano"), ("pl", "Polski"), ("pt", "Português"), ("ru", "Русский"),
         ("tr", "Türkçe")]
R = "Settings"
C = R + "/ModalContainer"
tiles = []
cols = [-630, -210, 210, 630]
rows = [215, 65, -85]
for i, (code, name) in enumerate(LANGS):
    r, c = divmod(i, 4)
    x = cols[c] if r < 2 else [-420, 0, 420][c]
    y = rows[r]
    tile_path = f"{C}/Languages/Slot_{code}/Tile"
    tiles.append(obj(f"Slot_{code}", [rt([x, y], [380, 130]), img("dialogs/settings/language_tile_selected", raycastTarget=False)], [
        obj("Tile", [rt(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                     img("dialogs/settings/language_tile", color="#FFFFFF66"),
                     button(R, "LanguageButtonClicked", {"ref": tile_path}, component="SettingsController", transition=2),
                     {"type": "LanguageButton", "LanguageCode": code}], [
            obj("Label", [rt([0, 2], [360, 120])] + text(name, 50 if len(name) < 12 else 40, "#1B2A6B",
                                                         font="NotoSansArabic" if code == "ar" else None))
        ])
    ]))

def switch(name, x, on, off, key, default, method):
    p = f"{C}/{name}"
    return obj(name, [rt([x, -300], [560, 170]), img("ui/white", color="#FFFFFF00"),
                      button(R, method, component="SettingsController", transition=2),
                      {"type": "SettingSwitch", "On": {"ref": p + "/Toggle/On"}, "Off": {"ref": p + "/Toggle/Off"}}], [
        obj("Label", [rt([-110, 0], [300, 120])] + text(default, 56, "#1B2A6B", key)),
        obj("Toggle", [rt([170, 0], [200, 100])], [
            obj("On", [rt(size=[200, 100]), img("dialogs/settings/toggle_on", raycastTarget=False)], [
                obj("Icon", [rt([50, 0], [86, 86]), img(on, raycastTarget=False)])]),
            obj("Off", [rt(size=[200, 100]), img("dialogs/settings/toggle_off", raycastTarget=False)], [
                obj("Icon", [rt([-50, 0], [86, 86]), img(off, raycastTarget=False)])], active=False),
        ]),
    ])

settings = obj(R, [
    rt(size=[2208, 1242]),
    {"type": "Canvas", "renderMode": 1, "sortingLayerName": "modal1", "sortingOrder": 100, "overrideSorting": True},
    {"type": "SettingsController",
     "ModalCanvas": {"ref": R, "component": "Canvas"},
     "Buttons": [{"ref": f"{C}/Languages/Slot_{c}/Tile", "component": "LanguageButton"} for c, _ in LANGS],
     "Music": {"ref": f"{C}/Music", "component": "SettingSwitch"},
     "Sound": {"ref": f"{C}/Sound", "component": "SettingSwitch"},
     "ModalContainer": {"ref": C}},
], [
    backdrop("#14204A99"),
    obj("ModalContainer", [rt([0, -3000], [1900, 1150]), img("ui/panel")], [
        obj("Title", [rt([0, 480], [1300, 120])] + text("Settings", 84, "#1B2A6B", "Settings_Title")),
        obj("LanguageLabel", [rt([0, 350], [1500, 80])] + text("Language", 52, "#4A5A8C", "Settings_Language")),
        obj("Languages", [rt([0, 0], [10, 10])], tiles),
        switch("Music", -400, "dialogs/settings/music_on", "dialogs/settings/music_off", "Settings_Music", "Music", "MusicClicked"),
        switch("Sound", 400, "dialogs/settings/sound_on", "dialogs/settings/sound_off", "Settings_Sound", "Sounds", "SoundClicked"),
        obj("Close", [rt(anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-110, -110], sizeDelta=[140, 140]),
                      img("ui/buttons/close"), button(R, "Close_Clicked", component="SettingsController", transition=2)]),
    ]),
])
write("prefab/Settings.json", [settings])

# ---------------- Rating ----------------
R = "RatingAppModal"
D = R + "/ModalContainer/Dialog"
S = D + "/StarsContainer"
stars = []
for i in range(5):
    p = f"{S}/Star{i}"
    stars.append(obj(f"Star{i}", [rt([-360 + 180 * i, 0], [170, 170]), img("ui/white", color="#FFFFFF00"),
                                  button(p, "Clicked", component="RatingStarButton", transition=2),
                                  {"type": "RatingStarButton", "Encendida": {"ref": p + "/Encendida"},
                                   "Apagada": {"ref": p + "/Apagada"}, "Button": {"ref": p, "component": "Button"}}], [
        obj("Apagada", [rt(size=[160, 160]), img("ui/star_off", raycastTarget=False, preserveAspect=True)]),
        obj("Encendida", [rt(size=[160, 160]), img("ui/star_on", raycastTarget=False, preserveAspect=True)], active=False),
    ]))
sparkle = obj("SparkleEffect", [{"type": "ParticleSystem", "duration": 0.6, "looping": False, "playOnAwake": False,
                                "startLifetime": [0.5, 0.9], "startSpeed": [250, 650], "startSize": [22, 46],
                                "startRotation": [0, 360], "rotationSpeed": [-300, 300],
                                "startColor": ["#FFE066", "#FFFFFF"], "gravity": 400, "rateOverTime": 0,
                                "bursts": [{"time": 0, "count": 28}], "shape": {"type": "circle", "radius": 40},
                                "sizeOverLifetime": {"start": 1, "end": 0.2},
                                "colorOverLifetime": {"start": "#FFFFFFFF", "end": "#FFFFFF00"},
                                "sprite": {"sprite": "particles/star"}, "sortingLayerName": "modal1", "sortingOrder": 300}],
              position=[0, -40, 0])
rating = obj(R, [
    rt(size=[2208, 1242]),
    {"type": "Canvas", "renderMode": 1, "sortingLayerName": "modal1", "sortingOrder": 100, "overrideSorting": True},
    {"type": "RatingAppModal",
     "ModalCanvas": {"ref": R, "component": "Canvas"},
     "ModalContainer": {"ref": R + "/ModalContainer"},
     "Dialog": {"ref": D},
     "ButtonClose": {"ref": D + "/Close", "component": "Button"},
     "Title": {"ref": D + "/Title", "component": "Text"},
     "Message": {"ref": D + "/Message", "component": "Text"},
     "Stars": [{"ref": f"{S}/Star{i}", "component": "RatingStarButton"} for i in range(5)],
     "SparkleEffect": {"ref": R + "/SparkleEffect", "component": "ParticleSystem"},
     "StarsContainer": {"ref": S}},
], [
    backdrop(),
    obj("ModalContainer", [rt([0, 0], [1400, 780])], [
        obj("Dialog", [rt(size=[1400, 780]), img("ui/panel")], [
            obj("Title", [rt([0, 240], [1200, 140])] + text("Do you like Wobble Park?", 80, "#1B2A6B", "Rating_Title")),
            obj("Message", [rt([0, 100], [1200, 130])] + text("Tap the stars to rate us", 52, "#4A5A8C", "Rating_Message")),
            obj("StarsContainer", [rt([0, -120], [950, 200]),
                                   {"type": "Animator", "controller": "animations/menu_dialogs/RatingStars"},
                                   {"type": "RatingStartsContainer",
                                    "Stars": [{"ref": f"{S}/Star{i}", "component": "RatingStarButton"} for i in range(5)],
                                    "SparkleEffect": {"ref": R + "/SparkleEffect", "component": "ParticleSystem"}}], stars),
            obj("Close", [rt(anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-100, -100], sizeDelta=[130, 130]),
                          img("ui/buttons/close"), button(R, "ButtonClose_Clicked", component="RatingAppModal", transition=2)]),
        ]),
    ]),
    sparkle,
])
write("prefab/RatingAppModal.json", [rating])

# ---------------- More games ----------------
R = "MoreGamesModal"
D = R + "/ModalContainer/Dialog"
places = []
for i in range(6):
    r, c = divmod(i, 3)
    places.append(obj(f"Place{i}", [rt([-460 + 460 * c, 170 - 370 * r], [260, 260])]))
more = obj(R, [
    rt(size=[2208, 1242]),
    {"type": "Canvas", "renderMode": 1, "sortingLayerName": "modal1", "sortingOrder": 100, "overrideSorting": True},
    {"type": "MoreGamesModal",
     "ModalCanvas": {"ref": R, "component": "Canvas"},
     "ModalContainer": {"ref": R + "/ModalContainer"},
     "Dialog": {"ref": D},
     "ButtonClose": {"ref": D + "/Close", "component": "Button"},
     "ButtonHoldersAndroid": {"ref": D + "/ButtonHoldersAndroid"},
     "ButtonPrefabs": []},
], [
    backdrop(),
    obj("ModalContainer", [rt([0, 0], [1600, 1050])], [
        obj("Dialog", [rt(size=[1600, 1050]), img("ui/panel")], [
            obj("Title", [rt([0, 420], [1200, 130])] + text("More games", 84, "#1B2A6B", "MoreGames_Title")),
            obj("ButtonHoldersAndroid", [rt([0, -60], [1400, 700])], places),
            obj("Close", [rt(anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-100, -100], sizeDelta=[130, 130]),
                          img("ui/buttons/close"), button(R, "ButtonClose_Clicked", component="MoreGamesModal", transition=2)]),
        ]),
    ]),
])
write("prefab/MoreGamesModal.json", [more])

# example apps (stand-ins for the owner's list)
os.makedirs(os.path.join(A, "prefab/tests/moreGames"), exist_ok=True)
APPS = [("Puzzles", "com.example.puzzles", "example_puzzles", "Puzzles", "more_games_puzzles"),
        ("Self", "com.example.wobblepark", "example_self", "Wobble Park", ""),
        ("Animals", "com.example.animals", "example_animals", "Animals", "more_games_animals"),
        ("Music", "com.example.music", "example_music", "Music", ""),
        ("Space", "com.example.space", "example_space", "Space", "more_games_space")]
for name, appid, pic, label, event in APPS:
    root = "App" + name
    o = obj(root, [rt(size=[250, 250]), img("menuDialogs/moreGames/" + pic),
                   button(root, "DownloadClicked", component="MoreGamesModalButton", transition=2),
                   {"type": "MoreGamesModalButton", "AndroidAppID": appid, "EventToLogOnClick": event}], [
        obj("Label", [rt([0, -160], [360, 60])] + text(label, 40, "#1B2A6B"))])
    write(f"prefab/tests/moreGames/App{name}.json", [o])

# ---------------- Drawing-app dialogs ----------------
R = "DrawingGameAppDialog"
drawing = obj(R, [
    rt(size=[2208, 1242]),
    {"type": "Canvas", "renderMode": 1, "sortingLayerName": "Effects", "sortingOrder": 50},
    {"type": "DrawingGameAppDialog",
     "Dialog": {"ref": R + "/Dialog"},
     "DownloadButton": {"ref": R + "/DownloadButton", "component": "Button"},
     "TextCanvas": {"ref": R + "/Dialog/TextCanvas", "component": "Canvas"},
     "ButtonClose": {"ref": R + "/ButtonClose", "component": "Button"}},
], [
    obj("Dialog", [rt([0, 20], [1300, 880]), img("ui/panel")], [
        obj("Picture", [rt([0, 120], [420, 420]), img("menuDialogs/promo/coloring_app", raycastTarget=False, preserveAspect=True)]),
        obj("TextCanvas", [rt([0, -170], [1100, 130]), {"type": "Canvas", "overrideSorting": True, "sortingLayerName": "Effects", "sortingOrder": 60}] +
            text("Colour hundreds of pictures!", 64, "#1B2A6B", "DrawingApp_Text")),
    ]),
    obj("DownloadButton", [rt([0, -330], [520, 150]), img("ui/buttons/pill_green"),
                           button(R, "DownloadButton_Clicked", component="DrawingGameAppDialog", transition=2)], [
        obj("Label", [rt([0, 4], [500, 140])] + text("Download", 56, "#FFFFFF", "DrawingApp_Download"))]),
    obj("ButtonClose", [rt([600, 400], [130, 130]), img("ui/buttons/close"),
                        button(R, "ButtonClose_Clicked", component="DrawingGameAppDialog", transition=2)]),
])
write("prefab/DrawingGameAppDialog.json", [drawing])

R = "TumblewickModal"
tumble = obj(R, [
    rt(size=[2208, 1242]),
    {"type": "Canvas", "renderMode": 1, "sortingLayerName": "modal1", "sortingOrder": 100, "overrideSorting": True},
    {"type": "DrawingGameAppDialogLocalizable",
     "ModalCanvas": {"ref": R, "component": "Canvas"},
     "ModalContainer": {"ref": R + "/ModalContainer"},
     "Dialog": {"ref": R + "/ModalContainer/Dialog"},
     "ButtonClose": {"ref": R + "/ModalContainer/ButtonClose", "component": "Button"}},
], [
    backdrop("#14204A99"),
    obj("ModalContainer", [rt([0, 0], [1300, 880])], [
        obj("Dialog", [rt([0, 20], [1300, 880]), img("ui/panel")], [
            obj("Picture", [rt([0, 120], [420, 420]), img("menuDialogs/promo/tumblewick_app", raycastTarget=False, preserveAspect=True)]),
            obj("Text", [rt([0, -170], [1100, 130])] + text("Try our other app!", 64, "#1B2A6B", "TumblewickApp_Text")),
            obj("DownloadButton", [rt([0, -330], [520, 150]), img("ui/buttons/pill_green"),
                                   button(R, "DownloadButton_Clicked", component="DrawingGameAppDialogLocalizable", transition=2)], [
                obj("Label", [rt([0, 4], [500, 140])] + text("Download", 56, "#FFFFFF", "DrawingApp_Download"))]),
        ]),
        obj("ButtonClose", [rt([600, 400], [130, 130]), img("ui/buttons/close"),
                            button(R, "ButtonClose_Clicked", component="DrawingGameAppDialogLocalizable", transition=2)]),
    ]),
])
write("prefab/TumblewickModal.json", [tumble])

# ---------------- Animation ----------------
os.makedirs(os.path.join(A, "animations/menu_dialogs"), exist_ok=True)
with open(os.path.join(A, "animations/menu_dialogs/RatingStars.json"), "w") as f:
    json.dump({"parameters": [], "default": "Idle",
               "states": [{"name": "Idle", "clip": "animations/menu_dialogs/RatingStars_Idle", "loop": True}],
               "transitions": []}, f, indent=2)
    f.write("\n")
with open(os.path.join(A, "animations/menu_dialogs/RatingStars_Idle.json"), "w") as f:
    json.dump({"length": 3.5,
               "curves": [{"property": "scale", "keys": [[0, 1], [1.5, 1], [1.65, 1.08], [1.9, 1], [3.5, 1]]}],
               "events": [{"time": 0, "method": "DiableStars"},
                          {"time": 1.5, "method": "EnableAllStars"},
                          {"time": 1.5, "method": "PlaySound"},
                          {"time": 2.9, "method": "DiableStars"}]}, f, indent=2)
    f.write("\n")


# ---------------- Showcase scene ----------------
def label(t, size=52, color="#FFFFFF"):
    return {"name": "Label", "components": [rt([0, 4], [500, 140]), {"type": "Text", "text": t, "fontSize": size, "color": color, "raycastTarget": False}]}
def btn(name, x, y, sprite, method, t):
    return {"name": name, "components": [rt([x, y], [520, 150]), {"type": "Image", "sprite": {"sprite": sprite}},
            {"type": "Button", "onClick": [{"target": "Showcase", "method": method}]}], "children": [label(t)]}
apps = ["Puzzles", "Self", "Animals", "Music", "Space"]
scene = {"objects": [
  {"name": "GameMaster", "components": [{"type": "GameMaster", "ArabicFont": {"font": "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"}}]},
  {"name": "SoundManager", "instance": "prefab/audio/SoundManager"},
  {"name": "Background", "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "splash/background"}, "sortingLayerName": "Background"}]},
  {"name": "Showcase", "components": [{"type": "MenuDialogsShowcase", "Buttons": {"ref": "Canvas/Buttons"},
      "ExampleApps": [{"template": f"prefab/tests/moreGames/App{a}"} for a in apps]}]},
  {"name": "Canvas", "components": [rt(), {"type": "Canvas", "sortingLayerName": "Default", "referenceResolution": [2208, 1242]}],
   "children": [
     {"name": "Title", "components": [rt([0, 450], [1600, 140]), {"type": "Text", "text": "Menu dialogs", "fontSize": 96, "color": "#1B2A6B", "raycastTarget": False}]},
     {"name": "Buttons", "components": [rt([0, 0], [10, 10])], "children": [
        btn("Settings", -600, 180, "ui/buttons/pill_blue", "Settings_Clicked", "Settings"),
        btn("Rating", 0, 180, "ui/buttons/pill_green", "Rating_Clicked", "Rate the app"),
        btn("MoreGames", 600, 180, "ui/buttons/pill_blue", "MoreGames_Clicked", "More games"),
        btn("DrawingApp", -300, -60, "ui/buttons/pill_grey", "DrawingApp_Clicked", "Coloring app"),
        btn("Tumblewick", 300, -60, "ui/buttons/pill_grey", "Tumblewick_Clicked", "Tumblewick app"),
        {"name": "MoreGamesButton", "components": [
            rt([0, -330], [200, 200]),
            {"type": "Canvas"},
            {"type": "Image", "sprite": {"sprite": "ui/white"}, "color": "#FFFFFF00"},
            {"type": "Button", "transition": 2, "onClick": [{"target": "Canvas/Buttons/MoreGamesButton", "component": "MoreGamesButtonController", "method": "Button_Clicked"}]},
            {"type": "MoreGamesButtonController",
             "Canvas": {"ref": "Canvas/Buttons/MoreGamesButton", "component": "Canvas"},
             "ButtonImages": [{"sprite": "menuDialogs/moreGames/example_puzzles"}, {"sprite": "menuDialogs/moreGames/example_animals"}, {"sprite": "menuDialogs/moreGames/example_music"}],
             "SpriteRenderer": {"ref": "Canvas/Buttons/MoreGamesButton/Face", "component": "SpriteRenderer"},
             "Notification": {"ref": "Canvas/Buttons/MoreGamesButton/Notification"}}],
         "children": [
            {"name": "Face", "scale": 0.6, "components": [rt(size=[300, 300]), {"type": "SpriteRenderer", "sortingLayerName": "Effects", "sortingOrder": -1}]},
            {"name": "Notification", "components": [rt([80, 80], [72, 72]), {"type": "Image", "sprite": {"sprite": "menu/notification"}, "raycastTarget": False}]},
            {"name": "Caption", "components": [rt([0, -150], [600, 70]), {"type": "Text", "text": "More-games button", "fontSize": 40, "color": "#1B2A6B", "raycastTarget": False}]}
         ]}
     ]}
   ]}
]}
with open(A + "/scenes/tests/MenuDialogsShowcase.json", "w", encoding="utf-8") as f:
    json.dump(scene, f, ensure_ascii=False, indent=2); f.write("\n")

