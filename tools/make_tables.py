#!/usr/bin/env python3
"""Writes the game's static tables and configuration files into content/.

    python3 tools/make_tables.py            # rewrite content/JsonData and content/Configs
    python3 tools/make_tables.py --check    # exit 1 when the committed files differ

Every number comes from the curves below; content/README.md explains them. Standard
library only. Output is deterministic (sorted nothing, fixed order, UTF-8, two-space
indent) so that a re-run leaves an unchanged tree unchanged.
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def nice(value, digits=3):
    """Rounds to `digits` significant figures (prices read better as 1.35K than 1.347K)."""
    if value <= 0:
        return 0
    exp = math.floor(math.log10(value)) - (digits - 1)
    step = 10 ** max(exp, 0)
    return int(round(value / step) * step)


# ---------------------------------------------------------------------------------------
# Strokes per block (tuning 90005). Twelve, one per chunk of the block's dig animation: the
# block sinks to its second stage after six and its last stroke yields the third kind of
# soil. Each stroke hands the truck one bed (the truck then unloads), so a block's soil is
# DIG_COUNT beds of the old one-stroke size: a trip carries what it carried before.
DIG_COUNT = 12


# ---------------------------------------------------------------------------------------
# Areas: 26 rows (the map digs 24; rows 25 and 26 continue the curve for spare areas).
# Soil per block grows 12 % an area; a stroke's drilling time grows one second every
# three areas, so the first areas go by in about five minutes and later ones slow down.
def areas():
    rows = []
    for i in range(1, 27):
        rows.append({
            "ID": f"Area{i}",
            "Block_Capacity": DIG_COUNT * int(round(10 * 1.12 ** (i - 1))),
            "DrillTime": 1 + (i - 1) // 6,
        })
    return rows


# ---------------------------------------------------------------------------------------
# Levels: row k is the total experience (= money earned) that completes level k.
# Row 0 is 0: a new player starts level 1 with no experience. Level k comes at minute
# (k - 1)^1.8 of a new game played well (level 2 after a minute, then a level every few
# minutes, slowing to hours past level 20): the experience is what the built-in planner
# has earned by then (docs/BALANCE.md), interpolated on log scales and carried on past
# the last point at its growth rate.
EARNED_BY_MINUTE = [(1, 360), (2, 2260), (3, 6770), (5, 18900), (10, 49800), (20, 121000),
                    (30, 216000), (40, 318000), (60, 580000), (90, 987000), (120, 1460000),
                    (180, 2460000), (240, 3520000), (360, 5310000)]


def earned_by(minute):
    pts = EARNED_BY_MINUTE
    if minute <= pts[0][0]:
        return pts[0][1] * minute / pts[0][0]
    for (m0, e0), (m1, e1) in zip(pts, pts[1:]):
        if minute <= m1:
            f = math.log(minute / m0) / math.log(m1 / m0)
            return e0 * (e1 / e0) ** f
    (m0, e0), (m1, e1) = pts[-2], pts[-1]
    return e1 * (minute / m1) ** (math.log(e1 / e0) / math.log(m1 / m0))


def levels():
    rows = []
    for k in range(0, 101):
        exp = nice(earned_by(k ** 1.8)) if k else 0
        rows.append({"ID": f"Lv{k}", "Exp": exp, "Level": k})
    return rows


# ---------------------------------------------------------------------------------------
# Fossil booths, cheapest first; each needs the previous one unlocked.
FOSSILS = [
    # (Chinese name, English name, Chinese description, English description)
    ("迅猛龙", "Velociraptor", "一具小巧敏捷的迅猛龙骨架", "A small, swift raptor skeleton"),
    ("三角龙", "Triceratops", "头顶三只角的三角龙骨架", "A three-horned triceratops skeleton"),
    ("剑龙", "Stegosaurus", "背上长满骨板的剑龙骨架", "A stegosaurus with its row of back plates"),
    ("甲龙", "Ankylosaurus", "披着骨甲、尾巴像锤子的甲龙", "An armoured ankylosaurus with a club tail"),
    ("副栉龙", "Parasaurolophus", "头冠能发出号角声的副栉龙", "A parasaurolophus with its trumpet crest"),
    ("翼龙", "Pteranodon", "展开双翼的巨大翼龙", "A giant pteranodon with spread wings"),
    ("梁龙", "Diplodocus", "脖子和尾巴都很长的梁龙", "A diplodocus, long of neck and tail"),
    ("腕龙", "Brachiosaurus", "高耸入云的腕龙骨架", "A towering brachiosaurus skeleton"),
    ("棘龙", "Spinosaurus", "背上长着巨大背帆的棘龙", "A spinosaurus with its great sail"),
    ("霸王龙", "Tyrannosaurus", "博物馆的镇馆之宝：霸王龙", "The museum's star: a tyrannosaurus"),
]


def fossils():
    rows = []
    for i, (zh, en, dzh, den) in enumerate(FOSSILS, start=1):
        rows.append({
            "ID": f"恐龙{i}",
            "IconName_Money": "icon_unlock_money",
            "IconName_Diamond": "icon_unlock_diamond",
            "IconName_Ad": "icon_unlock_ad",
            "Des": dzh,
            "Price_money": nice(1000 * 2.6 ** (i - 1)),
            "Price_Diamond": [10, 20, 30, 45, 60, 80, 100, 130, 160, 200][i - 1],
            "Revenue": nice(300 * 1.7 ** (i - 1)),
            "Bone": 50 + 10 * (i - 1),
            "LinkBooth": "" if i == 1 else f"恐龙{i - 1}",
            "EnumUnLockType": "MONEY",
        })
    return rows


# ---------------------------------------------------------------------------------------
# Research. Row order is what the game relies on: the research-cost item first, then the
# other research-panel items, then the main-screen group in the order price, speed, hire,
# then the museum group.
RESEARCH = "研究"
HOME = "主页"
MUSEUM = "化石馆"

# (id, English name, Chinese description, English description, icon, group, type, epic,
#  base, buff, levels, price function of the level)
STUDIES = [
    ("减少研究花费", "Cheaper Research", "研究花费降低2%", "Research costs 2% less",
     "icon_study_cost", RESEARCH, 1, 0, 1.0, 0.02, 15, lambda l: nice(5000 * 1.6 ** l)),
    ("增加砖块的价格", "Brick Price", "每次挖掘的收益提升10%", "Every dig pays 10% more",
     "icon_study_brick", RESEARCH, 1, 0, 1.0, 0.1, 20, lambda l: nice(300 * 1.35 ** l)),
    ("一到三条水闸的收益", "Locks 1-3 Income", "第1到3条水道每次过闸的收益增加", "More income per passage on waterways 1 to 3",
     "icon_study_lock_income", RESEARCH, 1, 0, 200.0, 40.0, 20, lambda l: nice(2000 * 1.3 ** l)),
    ("一到三条水闸的过闸速度", "Locks 1-3 Speed", "第1到3条水道的水位升降更快", "Water rises and falls faster on waterways 1 to 3",
     "icon_study_lock_speed", RESEARCH, 1, 0, 0.0, 0.05, 20, lambda l: nice(1500 * 1.3 ** l)),
    ("三到六条水闸的收益", "Locks 4-6 Income", "第4到6条水道每次过闸的收益增加", "More income per passage on waterways 4 to 6",
     "icon_study_lock_income2", RESEARCH, 1, 0, 800.0, 150.0, 20, lambda l: nice(50000 * 1.3 ** l)),
    ("三到六条水闸的过闸速度", "Locks 4-6 Speed", "第4到6条水道的水位升降更快", "Water rises and falls faster on waterways 4 to 6",
     "icon_study_lock_speed2", RESEARCH, 1, 0, 0.0, 0.05, 20, lambda l: nice(40000 * 1.3 ** l)),
    ("增加高级船的概率", "Luxury Ships", "高级船出现的概率提升", "Luxury ships come more often",
     "icon_study_ship", RESEARCH, 1, 1, 0.05, 0.02, 10, lambda l: 10 + 5 * l),
    ("钞票弹窗收益提升", "Cash Gift Bonus", "金币礼包的奖励提升10%", "Cash gifts give 10% more",
     "icon_study_cash", RESEARCH, 1, 0, 1.0, 0.1, 10, lambda l: nice(3000 * 1.5 ** l)),
    ("双倍收益时间提升", "Longer Double Income", "双倍收益持续时间延长30秒", "Double income lasts 30 seconds longer",
     "icon_study_double_time", RESEARCH, 1, 1, 180.0, 30.0, 10, lambda l: 15 + 5 * l),
    ("减少闸门损坏概率", "Sturdy Gates", "闸门损坏的概率降低", "Lock gates break down less often",
     "icon_study_gate", RESEARCH, 1, 0, 0.2, 0.015, 10, lambda l: nice(5000 * 1.5 ** l)),
    ("钻石弹窗收益提升", "Diamond Gift Bonus", "钻石礼包的奖励提升10%", "Diamond gifts give 10% more",
     "icon_study_diamond", RESEARCH, 1, 1, 1.0, 0.1, 10, lambda l: 20 + 10 * l),
    ("价格", "Price", "提升每次挖掘的收益", "Raises the money of every dig",
     "icon_upgrade_price", HOME, 2, 0, 20.0, 5.0, 60, lambda l: nice(100 * 1.14 ** l)),
    ("速度", "Speed", "提升运输车的行驶速度", "Transport trucks drive faster",
     "icon_upgrade_speed", HOME, 2, 0, 0.0, 1.0, 60, lambda l: nice(150 * 1.14 ** l)),
    ("雇佣", "Hire", "雇佣一辆新的运输车", "Hire one more transport truck",
     "icon_upgrade_hire", HOME, 2, 0, 1.0, 1.0, 8, lambda l: nice(500 * 2.5 ** l)),
    ("展台收益", "Booth Income", "每位游客留下的金币提升10%", "Every visitor's coin is worth 10% more",
     "icon_museum_income", MUSEUM, 3, 0, 1.0, 0.1, 30, lambda l: nice(2000 * 1.2 ** l)),
    ("增加顾客数量", "More Visitors", "博物馆可同时接待的游客增加1位", "One more visitor in the museum at a time",
     "icon_museum_visitors", MUSEUM, 3, 0, 3.0, 1.0, 17, lambda l: nice(1500 * 1.25 ** l)),
    ("双倍概率", "Lucky Coins", "游客留下幸运金币的概率提升1%", "Visitors drop a lucky coin 1% more often",
     "icon_museum_lucky", MUSEUM, 3, 0, 0.05, 0.01, 25, lambda l: nice(2500 * 1.2 ** l)),
]


def studies():
    rows = []
    for (sid, _en, dzh, _den, icon, group, typ, epic, base, buff, levels_, price) in STUDIES:
        rows.append({
            "ID": sid,
            "IconName": icon,
            "Des": dzh,
            "price": [price(l) for l in range(levels_)],
            "BaseValue": base,
            "BuffValue": buff,
            "IsEpic": epic,
            "Type": typ,
            "TargetGroup": group,
        })
    return rows


STUDY_NAMES = {s[0]: s[1] for s in STUDIES}

# ---------------------------------------------------------------------------------------
# Tasks: 17 stages of five. Each stage asks for buildings, a Price level, one other
# research level, a player level and diamonds collected from buildings.
BUILDINGS = [1, 2, 3, 5, 7, 9, 12, 15, 18, 22, 26, 30, 35, 40, 46, 52, 60]
PRICE_LV = [2, 4, 6, 8, 10, 13, 16, 19, 22, 25, 28, 32, 36, 40, 45, 50, 55]
OTHER = [("速度", 1), ("速度", 3), ("雇佣", 2), ("增加砖块的价格", 2), ("速度", 8), ("展台收益", 2),
         ("雇佣", 3), ("一到三条水闸的收益", 2), ("速度", 15), ("增加顾客数量", 3), ("雇佣", 4),
         ("增加砖块的价格", 6), ("速度", 25), ("一到三条水闸的过闸速度", 4), ("雇佣", 5), ("展台收益", 8),
         ("速度", 40)]
PLAYER_LV = [2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 11]
DIAMONDS = [5, 10, 15, 25, 35, 45, 60, 75, 90, 110, 130, 150, 175, 200, 230, 260, 300]


def task_texts(typ, target, n):
    """(key = Chinese text, English text) of one task."""
    if typ == 1:
        return f"完成{n}座建筑", ("Complete 1 building" if n == 1 else f"Complete {n} buildings")
    if typ == 2:
        return f"将{target}升到{n}级", f"Raise {STUDY_NAMES[target]} to level {n}"
    if typ == 3:
        return f"玩家等级达到{n}级", f"Reach player level {n}"
    return f"从建筑领取{n}颗钻石", f"Collect {n} diamonds from buildings"


def task_specs():
    specs = []
    for s in range(1, 18):
        i = s - 1
        money = nice(300 * 1.55 ** i, 2)
        gems = 3 + s
        other, other_lv = OTHER[i]
        specs += [
            (s, 1, "", BUILDINGS[i], 1, money),
            (s, 2, "价格", PRICE_LV[i], 1, money),
            (s, 2, other, other_lv, 2, gems),
            (s, 3, "", PLAYER_LV[i], 1, money),
            (s, 4, "", DIAMONDS[i], 2, gems),
        ]
    return specs


def tasks():
    rows = []
    for n, (stage, typ, target, need, rtype, reward) in enumerate(task_specs(), start=1):
        rows.append({
            "ID": f"task_{n}",
            "Des": task_texts(typ, target, need)[0],
            "Type": typ,
            "TargetID": target,
            "NeedCount": need,
            "RewardType": rtype,
            "Reward": reward,
            "BuildingID": "",
            "StateID": stage,
        })
    return rows


# ---------------------------------------------------------------------------------------
# Gifts. Option 0 is the first pass, option 1 every later pass. Money amounts are
# multiples of the pay of one dig.
MONEY, GEMS = 1, 2
ICON = {MONEY: "reward_money", GEMS: "reward_diamond"}


def gift(kind, num):
    return {"IconName": ICON[kind], "RewardType": kind, "RewardNum": num}


DAILY = [((MONEY, 30), (MONEY, 60)), ((GEMS, 5), (GEMS, 8)), ((MONEY, 60), (MONEY, 120)),
         ((GEMS, 10), (GEMS, 15)), ((MONEY, 100), (MONEY, 200)), ((GEMS, 15), (GEMS, 20)),
         ((GEMS, 30), (GEMS, 40))]
ONLINE = [(5, (MONEY, 20), (MONEY, 30)), (10, (GEMS, 3), (GEMS, 5)), (20, (MONEY, 50), (MONEY, 80)),
          (30, (GEMS, 8), (GEMS, 10))]


def daily():
    return [{"ID": f"daily_{d}", "Des": f"第{d}天", "RewardDatas": [gift(*a), gift(*b)]}
            for d, (a, b) in enumerate(DAILY, start=1)]


def online():
    return [{"ID": f"online_{i}", "TargetMinutes": m, "RewardDatas": [gift(*a), gift(*b)]}
            for i, (m, a, b) in enumerate(ONLINE, start=1)]


# ---------------------------------------------------------------------------------------
# Localisation: Key, Chinese, English. Other columns are left out and fall back to English.
UI_TEXTS = [
    # Keys the game code looks up.
    ("运输车加速", "Truck Boost"),
    ("在5分钟内加速运输车速度50%", "Transport trucks drive 50% faster for 5 minutes"),
    ("观光巴士", "Sightseeing Bus"),
    ("与一家旅行社合作，有20名顾客来参观", "Team up with a travel agency: 20 visitors come to the museum"),
    ("骨头:", "Bones:"),
    ("收益:", "Income:"),
    ("免费", "Free"),
    ("满级", "MAX"),
    ("选择化石模型", "Choose a Fossil"),
    # Labels for panel texts (LocalizationText keys set in the panel assets).
    ("每日奖励", "Daily Bonus"),
    ("在线奖励", "Online Gifts"),
    ("领取", "Claim"),
    ("双倍领取", "Claim x2"),
    ("已领取", "Claimed"),
    ("全部领取", "Claim All"),
    ("明日再来", "Come back tomorrow"),
    ("任务", "Tasks"),
    ("研究", "Research"),
    ("化石馆", "Fossil Museum"),
    ("设置", "Settings"),
    ("音乐", "Music"),
    ("音效", "Sound"),
    ("震动", "Vibration"),
    ("使用统计", "Usage statistics"),
    ("升级", "Upgrade"),
    ("恭喜升级", "Level Up!"),
    ("离线收益", "Offline Earnings"),
    ("金币不足", "Not enough money"),
    ("钻石不足", "Not enough diamonds"),
    ("观看广告", "Watch Ad"),
    ("确定", "OK"),
    ("取消", "Cancel"),
    ("关闭", "Close"),
    ("前往", "Go"),
    ("阶段奖励", "Stage Reward"),
    ("所有任务已完成", "All tasks complete"),
    ("给个好评吧", "Enjoying the game? Rate us!"),
    ("去评分", "Rate"),
    ("稍后再说", "Later"),
    ("双倍收益", "Double Income"),
    ("金币礼包", "Cash Gift"),
    ("钻石礼包", "Diamond Gift"),
    ("建筑奖励", "Building Reward"),
    ("水道收益", "Waterway Income"),
    ("商店", "Shop"),
    # Boosters and flying gifts.
    ("3分钟内所有收益翻倍", "All income doubled for 3 minutes"),
    # Tutorial lines (keys for the guide trees' dialog tasks).
    ("欢迎来到采石场！", "Welcome to the quarry!"),
    ("钻头车会自动挖掘土块，每挖一次都能赚钱。", "The drill truck digs the soil by itself, and every dig earns money."),
    ("机械臂会把土块装上运输车，运到工地盖房子。", "The arm loads the soil onto transport trucks, which carry it to the building site."),
    ("点击这里升级价格，每次挖掘赚得更多。", "Tap here to upgrade the price: every dig earns more."),
    ("雇佣更多运输车，建得更快。", "Hire more transport trucks to build faster."),
    ("建筑完成后可以领取钻石奖励。", "Finished buildings give diamond rewards."),
    ("挖空的区域会变成水闸，船只通过时会带来收益。", "Dug-out areas become locks, and every passing ship brings income."),
    ("点击水道收取过闸收益。", "Tap a waterway to collect its income."),
    ("化石馆开放了！解锁展台来吸引游客。", "The fossil museum is open! Unlock booths to attract visitors."),
    ("点击游客留下的金币来收取。", "Tap the coins visitors leave to collect them."),
]


# Labels of the reward, research, task, settings and shop dialogs.
DIALOG_TEXTS = [
    ("钻石研究", "Epic Research"),
    ("化石馆研究", "Museum Research"),
    ("免费宝箱", "Free Chest"),
    ("稀有宝箱", "Rare Chest"),
    ("史诗宝箱", "Epic Chest"),
    ("传说宝箱", "Legendary Chest"),
    ("金币包", "Cash Packs"),
    ("宝箱", "Chests"),
    ("喜欢这个游戏吗？给我们五星好评吧！", "Do you like the game? Give us five stars!"),
    ("开发者", "Developer"),
    ("阶段进度", "Stage progress"),
    ("完成全部任务领取宝箱", "Claim every task to open the box"),
]


# Gifts: the gift panel and the offline income panel.
GIFT_TEXTS = [
    ("礼物", "Gifts"),
    ("今天", "Today"),
    ("今天的礼物可以领取了!", "Today's gift is ready!"),
    ("今日在线", "Played today"),
    ("礼物可以领取了!", "A gift is ready!"),
    ("下一个礼物", "Next gift in"),
    ("今日已全部领取", "All claimed today"),
    ("你离开了", "You were away for"),
    ("最多累计10小时", "Earnings build up for at most 10 hours"),
]


# Tutorial sequences (content/Trees/新手引导.json ...): the lines of their dialog
# steps, and the dialog's hint. Key, Chinese, English.
GUIDE_TEXTS = [
    ("点击继续", "点击继续", "Tap to continue"),
    ("Guide1_Welcome", "欢迎来到采石场！钻头车会自动挖掘土块，每挖一次都能赚钱。",
     "Welcome to the quarry! The drill truck digs the soil by itself, and every dig earns money."),
    ("Guide1_Heap", "挖出的土块堆在土块堆里。我们需要一辆运输车把它们运到工地。",
     "The soil piles up on the heap. We need a transport truck to carry it to the building site."),
    ("Guide1_Truck", "第一辆运输车来了！机械臂会把土块装上车。",
     "Here comes the first transport truck! The arm loads the soil onto it."),
    ("Guide1_Build", "运输车把土块运到工地，一块一块盖起房子。",
     "The truck takes the soil to the site and builds the house cube by cube."),
    ("Guide1_Hire", "一辆车太少了！点击雇佣，免费再来一辆运输车。",
     "One truck is not enough! Tap Hire to get another transport truck for free."),
    ("Guide1_Done", "干得好！继续挖掘和建造吧。", "Well done! Keep digging and building."),
    ("Guide2_Study", "研究能让一切变得更好。打开研究看看吧。", "Research makes everything better. Open Research."),
    ("Guide2_Price", "先提高砖块的价格：每次挖掘都能赚得更多。", "First raise the brick price: every dig earns more."),
    ("Guide2_LevelUp", "你可以升级了！点击等级领取奖励。", "You can level up! Tap your level to claim the reward."),
    ("Guide3_Museum", "化石馆开放了！点击这里前往化石馆。", "The fossil museum is open! Tap here to visit it."),
    ("Guide3_Booth", "解锁第一个展台来吸引游客。", "Unlock the first booth to attract visitors."),
    ("Guide3_Done", "游客会在展台旁留下金币，点击就能收取。", "Visitors leave coins by the booths: tap them to collect."),
    ("Guide4_Lock", "第一条水道的区域都挖空了！打开工厂的水阀放水吧。",
     "The first waterway's areas are dug out! Open the factory's valve to let the water in."),
    ("Guide4_Ships", "水道开通了！船只通过水闸会带来收益，点击水道就能收取。",
     "The waterway is open! Ships passing the locks bring income: tap the waterway to collect it."),
]


# Labels of the main screen's buttons and captions (UIMain's LocalizationText keys).
# Keys another block already gives are left to it.
MAIN_SCREEN_TEXTS = [
    ("免费金币", "Free Cash"),
    ("双倍收益", "Double Income"),
    ("升级", "Upgrade"),
    ("设置", "Settings"),
    ("商店", "Shop"),
    ("礼包", "Gifts"),
    ("评价", "Rate"),
    ("加速", "Boost"),
    ("观光车", "Bus"),
    ("任务", "Tasks"),
    ("研究", "Research"),
    ("博物馆", "Museum"),
    ("矿场", "Quarry"),
    ("按住加速", "Hold: faster"),
    ("价格", "Price"),
    ("速度", "Speed"),
    ("雇佣", "Hire"),
    ("按住放骨头", "Hold: place bones"),
]


def localization():
    rows = []
    seen = set()

    def add(key, zh, en):
        if key in seen:
            raise SystemExit(f"duplicate localisation key {key!r}")
        seen.add(key)
        rows.append({"Key": key, "Chinese": zh, "English": en})

    for zh, en in UI_TEXTS:
        add(zh, zh, en)
    for zh, en in DIALOG_TEXTS:
        add(zh, zh, en)
    for zh, en in GIFT_TEXTS:
        add(zh, zh, en)
    for key, zh, en in GUIDE_TEXTS:
        add(key, zh, en)
    for (sid, en, dzh, den, *_rest) in STUDIES:
        if sid not in seen:
            add(sid, sid, en)
        add(dzh, dzh, den)
    for zh, en in MAIN_SCREEN_TEXTS:
        if zh not in seen:
            add(zh, zh, en)
    for i, (zh, en, dzh, den) in enumerate(FOSSILS, start=1):
        add(f"恐龙{i}", zh, en)
        add(dzh, dzh, den)
    done = set()
    for n, (stage, typ, target, need, _rt, _r) in enumerate(task_specs(), start=1):
        add(f"task_{n}", f"任务{n}", f"Task {n}")
        key, en = task_texts(typ, target, need)
        if key not in done:
            done.add(key)
            add(key, key, en)
    for d in range(1, 8):
        add(f"daily_{d}", f"第{d}天", f"Day {d}")
        add(f"第{d}天", f"第{d}天", f"Day {d}")
    for i, (m, _a, _b) in enumerate(ONLINE, start=1):
        add(f"online_{i}", f"在线{m}分钟", f"{m} minutes online")
    return rows


# ---------------------------------------------------------------------------------------
# Configuration files, "Configs/<class name>.json".
def motion_effect_manager():
    custom = [
        ("DoorTime", 1.5),
        ("钻机单次挖掘耐久度", 1),
        ("机械臂一次运送的土块堆容量", 10),
        ("建筑领取钻石的等待间隔", 300),
        ("钻机工作次数", DIG_COUNT),
        ("钻机工作时间", 0),
        ("海面上升的y轴坐标", 0),
        ("海面初始的y轴坐标", -8),
        ("船只生成间隔时间", 10),
        ("建筑解锁数量", 0),
        ("运输车与方块的倍率", 2),
    ]
    return {
        "customDatas": [{"DataName": n, "DataValue": v} for n, v in custom],
        "CoinFlyIntervalTime": 120,
        "LightingIntervalTime": 120,
        # A chamber rises to the level of the next one (terraces at 10, 35, 65, 100, tools/map.json),
        # so a ship sails level into it; the last one rises a little towards the exit.
        "WaterUp1": 25,
        "WaterUp2": 30,
        "WaterUp3": 35,
        "WaterUp4": 1.1,
        "WaterUpTime": 1.5,
        "OpenCloseDoorTime": 1.5,
        "LeftDoorOpenAngle": 100,
        "RightDoorOpenAngle": -100,
        "LeftDoorCloseAngle": -20,
        "RightDoorCloseAngle": 20,
    }


OUTPUTS = {
    "JsonData/Area.json": areas,
    "JsonData/DailyReward.json": daily,
    "JsonData/Fossil.json": fossils,
    "JsonData/Level.json": levels,
    "JsonData/OnlineReward.json": online,
    "JsonData/Study.json": studies,
    "JsonData/Task.json": tasks,
    "JsonData/Localization.json": localization,
    "Configs/GameConfig.json": lambda: {},
    "Configs/TestConfig.json": lambda: {"ShowTestButton": False, "AdOpen": False, "ShowFPS": False,
                                        "ShowConsole": False},
    "Configs/MotionEffectManager.json": motion_effect_manager,
    # The tutorial's switches: both tutorials run.
    "Configs/GuideManager.json": lambda: {"IsOpenGuide": True, "IsOpenGuide_Water": True},
    # The store link of the platform facade: the store's web host and this game's package id.
    "Configs/SDKManager.json": lambda: {"StoreHost": "https://store.quarry.example", "PackageId": "com.quarry.idle"},
}


def render(data):
    return json.dumps(data, ensure_ascii=False, indent=2) + "\n"


def main(argv):
    check = "--check" in argv
    stale = []
    for rel, make in OUTPUTS.items():
        path = os.path.normpath(os.path.join(ROOT, rel))
        text = render(make())
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        if check:
            stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print("wrote", rel)
    if stale:
        print("out of date (run tools/make_tables.py):", ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
